#pragma once

namespace r50 {

// The unit's Audio row: starts the Audio server (services/Audio.h), has the event generator play
// the start-up envelope through it, and tells the Alarms server the sound settings whenever they
// are read at start or set.
void unitAudioEntry(void* registration);

}  // namespace r50

#pragma once

namespace r50 {

// The unit's Audio row: starts the Audio server (services/Audio.h) and links it with the event
// generator, which plays the start-up envelope through it and keeps a copy of the sound settings
// for the alarms.
void unitAudioEntry(void* registration);

}  // namespace r50

#include "unit/AudioWiring.h"

#include "services/Alarms.h"
#include "services/Audio.h"
#include "services/EventGenerator.h"
#include "services/SoundProgram.h"
#include "services/SoundSettings.h"

namespace r50 {

namespace {

// The Alarms server keeps the sound settings it chooses its sounds by.
void tellAlarms(std::uint32_t firstWord, std::uint32_t secondWord) { alarms().setSoundSettings(firstWord, secondWord); }

// Once Audio and the settings store are both known: the envelope-only program sets the envelope
// of every later program without one, and the Alarms server learns the stored sound settings.
void playStartupEnvelope(const EventGenerator::StartupEnvelope& envelope) {
  const SoundSettings settings = audio().getSoundSettings();
  tellAlarms(settings.firstWord(), settings.secondWord());
  SharedHandle<SoundProgram> program = makeShared<SoundProgram>();
  if (program && program->addEnvelope(envelope.attackMs, envelope.peak, envelope.decayMs,
                                      envelope.sustain, envelope.releaseMs)) {
    audio().play(program, Audio::ReplacePlaying);
  }
}

}  // namespace

void unitAudioEntry(void* registration) {
  audioServerEntry(registration);
  audio().addSettingsListener(&tellAlarms);
  eventGenerator().setEnvelopePlayer(&playStartupEnvelope);
}

}  // namespace r50

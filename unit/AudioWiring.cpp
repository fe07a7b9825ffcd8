#include "unit/AudioWiring.h"

#include <cstdint>

#include "services/Audio.h"
#include "services/EventGenerator.h"
#include "services/SoundProgram.h"
#include "services/SoundSettings.h"

namespace r50 {

namespace {

void tellEventGenerator(std::uint32_t firstWord, std::uint32_t secondWord) {
  eventGenerator().setSoundSettings(firstWord, secondWord);
}

// Once Audio and the settings store are both known: the envelope-only program sets the envelope
// of every later program without one, and the event generator learns the stored sound settings
// (the alarms read them from there).
void playStartupEnvelope(const EventGenerator::StartupEnvelope& envelope) {
  const SoundSettings settings = audio().getSoundSettings();
  tellEventGenerator(settings.firstWord(), settings.secondWord());
  SharedHandle<SoundProgram> program = makeShared<SoundProgram>();
  if (program && program->addEnvelope(envelope.attackMs, envelope.peak, envelope.decayMs,
                                      envelope.sustain, envelope.releaseMs)) {
    audio().play(program, Audio::ReplacePlaying);
  }
}

}  // namespace

void unitAudioEntry(void* registration) {
  audioServerEntry(registration);
  audio().addSettingsListener(&tellEventGenerator);
  eventGenerator().setEnvelopePlayer(&playStartupEnvelope);
}

}  // namespace r50

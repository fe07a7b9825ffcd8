#pragma once

#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "foundation/SharedHandle.h"
#include "kernel/Mutex.h"
#include "servers/AudioPort.h"
#include "services/SoundProgram.h"
#include "services/SoundRenderer.h"
#include "services/SoundSettings.h"

namespace r50 {

namespace platform {
class Sleeper;
class WaveOutput;
}  // namespace platform

// The unit's tone synthesiser (component 3, a hosted server without a queue). One sound program
// plays at a time; play() replaces the one playing unless asked not to interrupt it. Samples are
// rendered one note at a time into two buffers that the host's wave output plays in turn; the
// audio thread refills a buffer as soon as the output has played it.
//
// Callers use the operations directly, on their own task: they take the server's mutex and then
// the kernel lock. The mutex comes after the event generator's, the sonar engine's and the
// Alarms server's, and before the kernel lock; nothing here calls another server while holding
// it. The audio thread works under the kernel lock alone.
class Audio : public HeapObject, public AudioPort {
 public:
  // Told the two words of the sound settings (SoundSettings::firstWord, secondWord) each time
  // they are set; called with no lock of the Audio server held.
  using SettingsListener = void (*)(std::uint32_t firstWord, std::uint32_t secondWord);
  static constexpr int kMaxSettingsListeners = 4;

  // Plays through `output`; none: every sound is dropped at once.
  explicit Audio(platform::WaveOutput* output);
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Starts `program` and returns its play id (0, 1, 2 ... wrapping before 0xFFFFFFFF), or kNoPlay
  // when mode is DoNotInterrupt and a sound is playing (which then plays on), or when the program
  // is empty.
  std::int32_t play(const AudioProgramHandle& program, std::uint32_t mode) override;
  // Stops the sound with id `playId`, and only that one.
  void stop(std::int32_t playId) override;
  // The programs its users play: a built-in sound, a stored one, a row of tones.
  AudioProgramHandle builtInSound(int sound, int style) override;
  AudioProgramHandle storedSound(const std::uint8_t* bytes, std::size_t length) override;
  AudioProgramHandle tones(const ToneStep* steps, int count) override;
  // Takes the volume (0..1024; more counts as 1024) of `settings` and rescales the envelope's
  // peak and sustain levels.
  void setVolume(const SoundSettings& settings);

  // The stored sound settings; their defaults, stored at once, when the record is missing or
  // short.
  SoundSettings getSoundSettings();
  // Stores the settings, tells the listeners and applies the volume.
  void setSoundSettings(const SoundSettings& settings);
  // The unit's wiring adds the group manager's and the Alarms server's listeners. False when
  // kMaxSettingsListeners are there already.
  bool addSettingsListener(SettingsListener listener);

  bool isPlaying();
  std::int32_t currentPlayId();
  std::uint16_t volume();

  // One turn of the audio thread after the output's event: if the buffer to fill next has been
  // played, renders the next note into it while the program goes on, or closes the output once
  // the program has ended and both buffers are done. Under the kernel lock.
  void serviceOutput();
  // The audio thread: waits for the output's event and services it, for ever.
  [[noreturn]] void runAudioThread(platform::Sleeper& sleeper);

  Mutex& lock() { return mutex_; }

 private:
  // Kernel lock held. Abandons both buffers and waits until the output has marked them done.
  void resetOutput();
  // Kernel lock held. Renders the next note into the buffer to fill next and queues it; false
  // when the program has ended (nothing was queued).
  bool renderAndSubmit();
  // Kernel lock held. Drops the program: nothing plays.
  void endProgram();

  platform::WaveOutput* output_;
  bool outputOpen_ = false;
  Mutex mutex_;
  std::uint16_t volume_ = SoundSettings::kFullVolume;
  SoundRenderer renderer_;
  std::uint8_t playing_ = 0;
  std::int32_t playId_ = kNoPlay;
  std::uint32_t nextPlayId_ = 0;
  int nextBuffer_ = 0;
  std::uint8_t buffers_[2][SoundRenderer::kBufferSamples];
  SettingsListener listeners_[kMaxSettingsListeners] = {};
};

// The process's Audio server, made by its entry (first use makes it for tests).
Audio& audio();

// The Audio row of the task table: makes the server on the platform's wave output, starts the
// audio thread when there is an output, and announces component 3 without a queue (info 2,0,0).
void audioServerEntry(void* registration);

}  // namespace r50

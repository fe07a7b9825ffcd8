#include "services/Audio.h"

#include <memory>

#include "foundation/SharedArray.h"
#include "kernel/ComponentDirectory.h"
#include "kernel/ComponentId.h"
#include "kernel/Kernel.h"
#include "kernel/KernelLock.h"
#include "kernel/ServerRegistration.h"
#include "platform/Clock.h"
#include "platform/WaveOutput.h"
#include "storage/DataStorage.h"
#include "storage/SettingsRecords.h"

namespace r50 {

namespace {
Audio* instance = nullptr;
}  // namespace

Audio::Audio(platform::WaveOutput* output) : output_(output) {}

std::int32_t Audio::play(const AudioProgramHandle& played, std::uint32_t mode) {
  // Every program handed out here is a SoundProgram.
  const SharedHandle<SoundProgram> program(static_cast<SoundProgram*>(played.get()));
  Mutex::Guard guard(mutex_);
  KernelLock::Guard kernel(kernelLock());
  if (mode == DoNotInterrupt && playing_ != 0) return kNoPlay;
  if (!program) return kNoPlay;
  renderer_.start(program);
  resetOutput();
  playing_ = 1;
  const std::uint32_t id = nextPlayId_;
  nextPlayId_ = nextPlayId_ + 1 >= 0xFFFFFFFFu ? 0 : nextPlayId_ + 1;
  playId_ = static_cast<std::int32_t>(id);
  // Two buffers queued, so the second plays while the first is refilled.
  if (renderAndSubmit()) {
    renderAndSubmit();
  } else {
    // Nothing to hear (an envelope alone, or no output): the program is over already.
    endProgram();
  }
  return static_cast<std::int32_t>(id);
}

void Audio::stop(std::int32_t playId) {
  Mutex::Guard guard(mutex_);
  KernelLock::Guard kernel(kernelLock());
  if (playId == kNoPlay || playId != playId_) return;
  resetOutput();
  endProgram();
}

AudioProgramHandle Audio::builtInSound(int sound, int style) { return r50::builtInSound(sound, style); }

AudioProgramHandle Audio::storedSound(const std::uint8_t* bytes, std::size_t length) {
  return SoundProgram::parse(bytes, length);
}

AudioProgramHandle Audio::tones(const ToneStep* steps, int count) {
  SharedHandle<SoundProgram> program = makeShared<SoundProgram>();
  if (!program) return {};
  for (int i = 0; i < count; ++i) {
    if (!program->addTone(steps[i].frequency, steps[i].durationMs)) return {};
  }
  return program;
}

void Audio::setVolume(const SoundSettings& settings) {
  Mutex::Guard guard(mutex_);
  KernelLock::Guard kernel(kernelLock());
  renderer_.setVolume(settings.volume);
}

SoundSettings Audio::getSoundSettings() {
  // The settings store is another server: it is asked without the Audio mutex held.
  SoundSettings settings;
  SharedArray<std::uint8_t> bytes;
  if (dataStorage().read(SettingsRecord::Sound, 0, bytes) == StorageOk && bytes &&
      decode(bytes.data(), bytes.size(), settings)) {
    return settings;
  }
  settings = SoundSettings{};
  std::uint8_t stored[SoundSettings::kStoredBytes];
  encode(settings, stored);
  dataStorage().store(SettingsRecord::Sound, 0, stored, sizeof stored);
  return settings;
}

void Audio::setSoundSettings(const SoundSettings& settings) {
  std::uint8_t stored[SoundSettings::kStoredBytes];
  encode(settings, stored);
  dataStorage().store(SettingsRecord::Sound, 0, stored, sizeof stored);
  SettingsListener listeners[kMaxSettingsListeners];
  {
    Mutex::Guard guard(mutex_);
    for (int i = 0; i < kMaxSettingsListeners; ++i) listeners[i] = listeners_[i];
  }
  // Told with no lock of ours held: they send to or call other servers.
  for (SettingsListener listener : listeners) {
    if (listener != nullptr) listener(settings.firstWord(), settings.secondWord());
  }
  setVolume(settings);
}

bool Audio::addSettingsListener(SettingsListener listener) {
  Mutex::Guard guard(mutex_);
  for (SettingsListener& slot : listeners_) {
    if (slot == nullptr) {
      slot = listener;
      return true;
    }
  }
  return false;
}

bool Audio::isPlaying() {
  KernelLock::Guard kernel(kernelLock());
  return playing_ != 0;
}

std::int32_t Audio::currentPlayId() {
  KernelLock::Guard kernel(kernelLock());
  return playId_;
}

std::uint16_t Audio::volume() {
  KernelLock::Guard kernel(kernelLock());
  return renderer_.volume();
}

void Audio::resetOutput() {
  if (outputOpen_) output_->reset();
}

void Audio::endProgram() {
  renderer_.clear();
  playing_ = 0;
  playId_ = kNoPlay;
}

bool Audio::renderAndSubmit() {
  const std::size_t samples = renderer_.renderNext(buffers_[nextBuffer_]);
  if (samples == 0) return false;
  if (!outputOpen_) {
    if (output_ == nullptr || !output_->open()) {
      // No device: nothing plays, and nothing waits for buffers that will never be played.
      endProgram();
      return false;
    }
    outputOpen_ = true;
  }
  // A buffer the output refuses counts as played.
  output_->write(nextBuffer_, buffers_[nextBuffer_], samples);
  nextBuffer_ ^= 1;
  return true;
}

void Audio::serviceOutput() {
  KernelLock::Guard kernel(kernelLock());
  if (!outputOpen_ || !output_->done(nextBuffer_)) return;
  if (renderer_.isActive() && renderAndSubmit()) return;
  if (!outputOpen_ || !output_->done(0) || !output_->done(1)) return;
  // The program has ended by itself and the last of it has been heard.
  output_->close();
  outputOpen_ = false;
  if (playing_ != 0) endProgram();
}

void Audio::runAudioThread(platform::Sleeper& sleeper) {
  for (;;) {
    output_->waitForEvent(sleeper);
    serviceOutput();
  }
}

Audio& audio() {
  if (instance == nullptr) {
    instance = new Audio(Kernel::exists() ? Kernel::instance().wave() : nullptr);
  }
  return *instance;
}

void audioServerEntry(void* argument) {
  (void)argument;
  Audio& server = audio();
  Kernel& kernel = Kernel::instance();
  if (platform::WaveOutput* output = kernel.wave(); output != nullptr) {
    // The audio thread's sleeper is made before the thread starts, so a device in virtual time
    // never moves on before the thread waits.
    platform::Sleeper* sleeper =
        kernel.clock().createSleeper(platform::Clock::WakeOrder::DeviceTimer).release();
    kernel.threads().startHostThread("AudioThread",
                                     [&server, sleeper] { server.runAudioThread(*sleeper); });
  }
  // No queue: the registration only announces the server; callers use it directly.
  static Mutex registering;
  Mutex::Guard guard(registering);
  componentDirectory().registerProvider(AudioId, kServerKind, QueueId::none(),
                                        ComponentInfo{2, 0, 0});
}

}  // namespace r50

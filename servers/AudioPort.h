#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "foundation/SharedHandle.h"

namespace r50 {

// One element of a tone sequence: a tone of `frequency` Hz (0: a rest) for `durationMs`.
struct ToneStep {
  std::uint16_t frequency;
  std::uint16_t durationMs;
};

// A sound program as the audio server builds it (a SoundProgram), behind this base: its users
// only keep it and hand it back to play(); they never look inside.
class AudioProgram : public HeapObject {
 public:
  virtual ~AudioProgram() = default;
};
using AudioProgramHandle = SharedHandle<AudioProgram>;

// The tone synthesiser as the group manager (key clicks, refusals) and the Alarms server (alarm
// sounds) use it.
class AudioPort {
 public:
  // How a new sound meets one that plays.
  enum PlayMode : std::uint32_t {
    ReplacePlaying = 0,  // the new sound replaces whatever plays
    DoNotInterrupt = 1,  // nothing happens while a sound plays
  };
  static constexpr std::int32_t kNoPlay = -1;

  virtual ~AudioPort() = default;
  // The built-in sound `sound` (0..9) in alarm style `style` (0 beeps, 1 sound effects, 2 songs);
  // empty when there is none.
  virtual AudioProgramHandle builtInSound(int sound, int style) = 0;
  // The program a user sound record holds in its stored form; empty when the bytes hold none.
  virtual AudioProgramHandle storedSound(const std::uint8_t* bytes, std::size_t length) = 0;
  // A program of tones played one after the other; empty when it cannot be built.
  virtual AudioProgramHandle tones(const ToneStep* steps, int count) = 0;
  // Starts a program: its play id, or kNoPlay when it was refused (DoNotInterrupt while a sound
  // plays) or is empty.
  virtual std::int32_t play(const AudioProgramHandle& program, std::uint32_t mode) = 0;
  // Stops the sound of that play id, and only that one.
  virtual void stop(std::int32_t playId) = 0;
};

}  // namespace r50

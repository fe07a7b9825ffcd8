#pragma once

#include <cstddef>
#include <cstdint>

namespace r50::platform {

class Sleeper;

// The host's sound output as the unit's tone synthesiser uses it: 8000 samples a second,
// unsigned 8-bit (128 is silence), one channel. Two buffers take turns: the synthesiser fills
// one, queues it behind the other, and refills each as soon as it has been played.
//
// open, write, done, reset and close are called under the kernel lock, from a task or from the
// audio thread; implementations must not use the host's allocator or take a host lock that a
// stopped task could hold.
class WaveOutput {
 public:
  static constexpr int kBuffers = 2;
  static constexpr std::uint32_t kSampleRate = 8000;

  virtual ~WaveOutput() = default;

  // Opens the output. False when there is no device: nothing can be played.
  virtual bool open() = 0;
  // Queues `count` samples as buffer `index` (0 or 1), to be played after whatever is queued
  // already. The samples are copied. False when the buffer could not be queued; it is then done.
  virtual bool write(int index, const std::uint8_t* samples, std::size_t count) = 0;
  // Whether buffer `index` has been played, abandoned, or never written.
  virtual bool done(int index) = 0;
  // Abandons both buffers at once: when this returns, both are done and nothing more of them
  // will be heard.
  virtual void reset() = 0;
  // Closes the output; open() may be called again later.
  virtual void close() = 0;

  // The audio thread's wait for the output's event: returns once a buffer has finished playing
  // (or was abandoned) since the last return, or at the latest after a short while, so the thread
  // may look again. `sleeper` is the audio thread's own, made before the thread was started; an
  // output that plays on the device clock waits through it, so a run in virtual time repeats
  // exactly.
  virtual void waitForEvent(Sleeper& sleeper) = 0;
};

}  // namespace r50::platform

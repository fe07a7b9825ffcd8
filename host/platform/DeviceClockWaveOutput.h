#pragma once

#include <cstdint>
#include <mutex>

#include "platform/Clock.h"
#include "platform/WaveOutput.h"

namespace r50::platform {

class SoundTimeline;

// A wave output with no sound device: each buffer "plays" on the device clock, from the moment
// it is written, or from the end of the buffer before it, for as long as its samples last at
// 8 kHz. In virtual time the audio thread wakes at the exact device time a buffer ends, so a run
// repeats exactly; what was heard can be kept in a SoundTimeline.
class DeviceClockWaveOutput final : public WaveOutput {
 public:
  // `origin`: the clock reading at which the run (and its timeline) starts.
  DeviceClockWaveOutput(Clock& clock, std::uint32_t origin);

  // Where the heard sound goes; none by default. Set before the device starts.
  void setTimeline(SoundTimeline* timeline) { timeline_ = timeline; }

  bool open() override;
  bool write(int index, const std::uint8_t* samples, std::size_t count) override;
  bool done(int index) override;
  void reset() override;
  void close() override;
  void waitForEvent(Sleeper& sleeper) override;

 private:
  static constexpr std::uint32_t kPollMs = 20;

  bool ended(int index, std::uint32_t now) const;
  std::uint32_t sinceOrigin(std::uint32_t clockMs) const { return clockMs - origin_; }

  Clock& clock_;
  const std::uint32_t origin_;
  SoundTimeline* timeline_ = nullptr;
  std::mutex mutex_;
  bool open_ = false;
  bool queued_[kBuffers] = {};
  std::uint32_t end_[kBuffers] = {};
  // Where the next buffer starts if it is written before then.
  std::uint32_t queueEnd_ = 0;
};

}  // namespace r50::platform

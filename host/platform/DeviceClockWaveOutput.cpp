#include "host/platform/DeviceClockWaveOutput.h"

#include "host/platform/SoundTimeline.h"

namespace r50::platform {

namespace {
// Whether clock reading `a` is at or after `b`, on a counter that wraps.
bool atOrAfter(std::uint32_t a, std::uint32_t b) {
  return static_cast<std::int32_t>(a - b) >= 0;
}
}  // namespace

DeviceClockWaveOutput::DeviceClockWaveOutput(Clock& clock, std::uint32_t origin)
    : clock_(clock), origin_(origin), queueEnd_(origin) {}

bool DeviceClockWaveOutput::open() {
  std::lock_guard<std::mutex> guard(mutex_);
  open_ = true;
  return true;
}

bool DeviceClockWaveOutput::ended(int index, std::uint32_t now) const {
  return !queued_[index] || atOrAfter(now, end_[index]);
}

bool DeviceClockWaveOutput::write(int index, const std::uint8_t* samples, std::size_t count) {
  if (index < 0 || index >= kBuffers) return false;
  const std::uint32_t now = clock_.milliseconds();
  std::lock_guard<std::mutex> guard(mutex_);
  if (!open_) return false;
  const std::uint32_t start = atOrAfter(queueEnd_, now) ? queueEnd_ : now;
  const auto lengthMs = static_cast<std::uint32_t>(count / (WaveOutput::kSampleRate / 1000));
  queued_[index] = true;
  end_[index] = start + lengthMs;
  queueEnd_ = end_[index];
  if (timeline_ != nullptr) timeline_->place(sinceOrigin(start), samples, count);
  return true;
}

bool DeviceClockWaveOutput::done(int index) {
  if (index < 0 || index >= kBuffers) return true;
  const std::uint32_t now = clock_.milliseconds();
  std::lock_guard<std::mutex> guard(mutex_);
  return ended(index, now);
}

void DeviceClockWaveOutput::reset() {
  const std::uint32_t now = clock_.milliseconds();
  std::lock_guard<std::mutex> guard(mutex_);
  queued_[0] = queued_[1] = false;
  queueEnd_ = now;
  if (timeline_ != nullptr) timeline_->cutAt(sinceOrigin(now));
}

void DeviceClockWaveOutput::close() {
  reset();
  std::lock_guard<std::mutex> guard(mutex_);
  open_ = false;
}

void DeviceClockWaveOutput::waitForEvent(Sleeper& sleeper) {
  const std::uint32_t now = clock_.milliseconds();
  if (timeline_ != nullptr) timeline_->keepRoom(sinceOrigin(now));
  // Wake when the next buffer ends, and at the latest at the next 20 ms step of the run, so a
  // buffer written meanwhile is noticed before the one queued behind it has played.
  std::uint32_t deadline = now + kPollMs - sinceOrigin(now) % kPollMs;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    for (int i = 0; i < kBuffers; ++i) {
      if (queued_[i] && !atOrAfter(now, end_[i]) && !atOrAfter(end_[i], deadline))
        deadline = end_[i];
    }
  }
  sleeper.sleepUntil(deadline);
}

}  // namespace r50::platform

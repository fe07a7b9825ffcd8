#include "host/platform/SoundTimeline.h"

#include <algorithm>
#include <utility>

namespace r50::platform {

namespace {
constexpr std::uint8_t kSilence = 128;
}

SoundTimeline::SoundTimeline() {
  samples_.reserve(std::size_t{kRoomAheadMs} * 2 * kSamplesPerMs);
}

void SoundTimeline::place(std::uint32_t atMs, const std::uint8_t* samples, std::size_t count) {
  std::lock_guard<std::mutex> guard(mutex_);
  const std::size_t at = std::size_t{atMs} * kSamplesPerMs;
  if (at >= samples_.capacity()) return;
  count = std::min(count, samples_.capacity() - at);
  // Within the capacity: no allocation.
  if (samples_.size() < at + count) samples_.resize(at + count, kSilence);
  std::copy(samples, samples + count, samples_.begin() + static_cast<std::ptrdiff_t>(at));
}

void SoundTimeline::cutAt(std::uint32_t atMs) {
  std::lock_guard<std::mutex> guard(mutex_);
  const std::size_t at = std::size_t{atMs} * kSamplesPerMs;
  if (samples_.size() > at) samples_.resize(at);
}

void SoundTimeline::keepRoom(std::uint32_t nowMs) {
  const std::size_t wanted = (std::size_t{nowMs} + kRoomAheadMs) * kSamplesPerMs;
  std::size_t capacity = 0;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    capacity = samples_.capacity();
  }
  if (capacity >= wanted) return;
  // The new room is made with no lock held: a task that stopped inside the host's allocator
  // could otherwise keep the output waiting on this lock with the kernel lock held.
  std::vector<std::uint8_t> bigger;
  bigger.reserve(std::max(wanted, capacity * 2));
  {
    std::lock_guard<std::mutex> guard(mutex_);
    bigger.assign(samples_.begin(), samples_.end());
    std::swap(bigger, samples_);
  }
}

std::vector<std::uint8_t> SoundTimeline::heard(std::uint32_t lengthMs) {
  const std::size_t length = std::size_t{lengthMs} * kSamplesPerMs;
  std::vector<std::uint8_t> out(length, kSilence);
  std::lock_guard<std::mutex> guard(mutex_);
  std::copy_n(samples_.begin(), std::min(length, samples_.size()), out.begin());
  return out;
}

}  // namespace r50::platform

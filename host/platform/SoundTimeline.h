#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace r50::platform {

// The sound of a run as it was heard, 8000 unsigned 8-bit samples a second from the start of the
// run: what the wave output played, and silence (128) in the gaps.
//
// place() and cutAt() come from the wave output under the kernel lock, on a task or the audio
// thread: they never use the host's allocator. The room they write into is made ahead of time by
// keepRoom(), which the audio thread calls while it waits, and which allocates with no lock held.
class SoundTimeline {
 public:
  static constexpr std::uint32_t kSamplesPerMs = 8;
  // How far ahead of the device clock keepRoom() keeps room: two full buffers and then some.
  static constexpr std::uint32_t kRoomAheadMs = 30000;

  SoundTimeline();

  // Buffer samples heard from `atMs` (ms since the start of the run) on. Samples beyond the room
  // kept are dropped.
  void place(std::uint32_t atMs, const std::uint8_t* samples, std::size_t count);
  // Everything from `atMs` on is abandoned: it was queued but never heard.
  void cutAt(std::uint32_t atMs);
  // Makes sure the timeline can take sound up to kRoomAheadMs after `nowMs`.
  void keepRoom(std::uint32_t nowMs);

  // The sound of a run of `lengthMs`: silence up to its end, and nothing after it.
  std::vector<std::uint8_t> heard(std::uint32_t lengthMs);

 private:
  std::mutex mutex_;
  std::vector<std::uint8_t> samples_;
};

}  // namespace r50::platform

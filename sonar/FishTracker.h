#pragma once

#include <array>
#include <cstdint>

#include "foundation/DeviceHeap.h"

namespace r50 {

// Follows echoes in the water column from ping to ping and decides which are fish. Runs on the
// ping after surface clarity, between the surface row and the bottom row, only while the bottom
// is valid. Fish found are kept in a ring of 300 records (time stamp, depth, size class); the
// ring holds at most 299, the oldest giving way.
class FishTracker : public HeapObject {
 public:
  static constexpr int kMaxTargets = 30;
  static constexpr int kRingSlots = 300;
  static constexpr std::int32_t kStrengthForFish = 800;
  static constexpr std::int32_t kPingsForFish = 5;

  // An echo being followed.
  struct Target {
    bool seen = false;
    std::int16_t firstRow = 0;  // rows of its last run: firstRow .. endRow - 1
    std::int16_t endRow = 0;
    std::int16_t pings = 0;     // at most INT16_MAX
    std::int32_t strength = 0;  // sum over the pings of (sample - threshold), at most INT32_MAX
    std::int16_t shallowestRow = 0;
  };

  struct Fish {
    std::uint32_t timeStamp = 0;  // the engine's processed-ping counter when recorded
    float depth = 0.0f;           // feet below the range top
    std::uint32_t sizeClass = 0;  // 0..3
    bool drawn = false;
  };

  FishTracker();

  // No targets, empty ring.
  void reset();
  // On every change of sonar options, chart options or range: stored fish depths follow a moved
  // range top (fish keep their true depth), all targets are dropped, the threshold returns to 250.
  void configure(float depthPerRawSample, float rangeTop, float depthOffset, bool showDepths);
  // One ping: rows firstRow .. endRow - 1 of `ping` (raw-sample indices: surface row and bottom
  // row; clipped into the ping) are scanned for runs above the threshold, matched to targets, and
  // targets that ended are recorded as fish when `identify` is on and they were strong enough.
  // `pingLength` is the number of samples in `ping`.
  void detect(const std::uint8_t* ping, int pingLength, std::int32_t chartLine, int firstRow, int endRow,
              std::uint32_t timeStamp, bool identify);

  // The slot of the oldest fish whose time stamp is at least `timeStamp`, or -1 when none.
  int firstFishFrom(std::uint32_t timeStamp) const;
  // Empties the ring (a range change that restarts the chart).
  void discardAll() { tail_ = head_; }

  // Calls f(Fish&) for every fish from firstFishFrom(timeStamp) to the newest, oldest first.
  // Fish alarm: the symbol of size class s sounds fishSymbol(s).alarmSound for each.
  template <class F>
  void forEachFishFrom(std::uint32_t timeStamp, F&& f) {
    int slot = firstFishFrom(timeStamp);
    if (slot < 0) return;
    for (;;) {
      f(ring_[static_cast<std::size_t>(slot)]);
      if (slot == head_) break;
      slot = nextSlot(slot);
    }
  }

  int fishCount() const { return (head_ - tail_ + kRingSlots) % kRingSlots; }
  int head() const { return head_; }
  int tail() const { return tail_; }
  const Fish& fish(int slot) const { return ring_[static_cast<std::size_t>(slot)]; }
  int targetCount() const { return targetCount_; }
  const Target& target(int index) const { return targets_[static_cast<std::size_t>(index)]; }
  std::int32_t threshold() const { return threshold_; }
  float depthPerRawSample() const { return depthPerRawSample_; }
  float rangeTop() const { return rangeTop_; }
  float depthOffset() const { return depthOffset_; }
  bool showDepths() const { return showDepths_; }

  static int nextSlot(int slot) { return slot + 1 == kRingSlots ? 0 : slot + 1; }

 private:
  void removeTarget(int index);
  void record(const Target& target, std::uint32_t timeStamp);

  std::array<Target, kMaxTargets> targets_{};
  std::int16_t targetCount_ = 0;
  std::array<Fish, kRingSlots> ring_{};
  std::int16_t head_ = 0;
  std::int16_t tail_ = 0;
  float depthPerRawSample_ = 0.0f;
  float rangeTop_ = 0.0f;
  float depthOffset_ = 0.0f;
  bool showDepths_ = false;
  std::int32_t threshold_ = 250;
};

}  // namespace r50

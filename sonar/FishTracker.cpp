#include "sonar/FishTracker.h"

#include <algorithm>
#include <limits>

namespace r50 {

namespace {

constexpr std::int32_t kInitialThreshold = 250;
// Rows by which a run may miss a target's last rows and still be the same echo.
constexpr int kMatchSlack = 5;

std::uint32_t sizeClassOf(std::int32_t strength) {
  if (strength <= 1600) return 0;
  if (strength <= 6400) return 1;
  if (strength <= 12800) return 2;
  return 3;
}

}  // namespace

FishTracker::FishTracker() {
  reset();
}

void FishTracker::reset() {
  targetCount_ = 0;
  head_ = 0;
  tail_ = 0;
}

void FishTracker::configure(float depthPerRawSample, float rangeTop, float depthOffset, bool showDepths) {
  const float moved = rangeTop - rangeTop_;
  if (moved != 0.0f) {
    // Depths are kept relative to the range top: a moved top keeps every fish at its true depth.
    for (int slot = tail_; slot != head_;) {
      slot = nextSlot(slot);
      ring_[static_cast<std::size_t>(slot)].depth -= moved;
    }
  }
  for (Target& target : targets_) target.seen = false;
  targetCount_ = 0;
  threshold_ = kInitialThreshold;
  depthPerRawSample_ = depthPerRawSample;
  rangeTop_ = rangeTop;
  depthOffset_ = depthOffset;
  showDepths_ = showDepths;
}

void FishTracker::removeTarget(int index) {
  --targetCount_;
  targets_[static_cast<std::size_t>(index)] = targets_[static_cast<std::size_t>(targetCount_)];
}

void FishTracker::record(const Target& target, std::uint32_t timeStamp) {
  head_ = static_cast<std::int16_t>(nextSlot(head_));
  if (head_ == tail_) tail_ = static_cast<std::int16_t>(nextSlot(tail_));  // the oldest fish gives way
  Fish& fish = ring_[static_cast<std::size_t>(head_)];
  fish.timeStamp = timeStamp;
  fish.depth = static_cast<float>(target.shallowestRow) * depthPerRawSample_;
  fish.sizeClass = sizeClassOf(target.strength);
  fish.drawn = false;
}

void FishTracker::detect(const std::uint8_t* ping, int pingLength, std::int32_t chartLine, int firstRow, int endRow,
                         std::uint32_t timeStamp, bool identify) {
  firstRow = std::max(firstRow, 0);
  endRow = std::min(endRow, pingLength);
  const std::int32_t t = threshold_;

  int i = firstRow;
  while (i < endRow) {
    if (ping[i] <= t) {
      ++i;
      continue;
    }
    // A run of samples above the threshold.
    const int start = i;
    std::int32_t strength = 0;
    while (i < endRow && ping[i] > t) {
      strength += ping[i] - t;
      ++i;
    }
    const int stop = i;

    int matched = -1;
    for (int k = 0; k < targetCount_; ++k) {
      const Target& target = targets_[static_cast<std::size_t>(k)];
      const auto near = [&](int row) { return start - kMatchSlack <= row && row < stop + kMatchSlack; };
      if (near(target.firstRow) || near(target.endRow)) {
        matched = k;
        break;
      }
    }
    if (matched >= 0) {
      if (start > firstRow && stop < endRow) {
        Target& target = targets_[static_cast<std::size_t>(matched)];
        target.seen = true;
        // A wide echo followed for long would overflow the sum and the count; past size class 3
        // and the five pings of a fish more makes no difference, so both stop at their largest.
        constexpr std::int32_t kMostStrength = std::numeric_limits<std::int32_t>::max();
        target.strength = strength > kMostStrength - target.strength ? kMostStrength : target.strength + strength;
        if (target.pings < std::numeric_limits<std::int16_t>::max()) ++target.pings;
        target.firstRow = static_cast<std::int16_t>(start);
        target.endRow = static_cast<std::int16_t>(stop);
        target.shallowestRow = std::min(target.shallowestRow, static_cast<std::int16_t>(start));
      } else {
        // An echo that touches the surface or the bottom is not a fish.
        removeTarget(matched);
      }
    }
    if ((matched < 0 || matched >= targetCount_) && targetCount_ < kMaxTargets) {
      Target& target = targets_[static_cast<std::size_t>(targetCount_++)];
      target.seen = true;
      target.strength = strength;
      target.pings = 1;
      target.firstRow = static_cast<std::int16_t>(start);
      target.endRow = static_cast<std::int16_t>(stop);
      target.shallowestRow = static_cast<std::int16_t>(start);
    }
    i = stop + 1;
  }

  threshold_ = std::clamp<std::int32_t>(chartLine + targetCount_, 15, 254);

  // Targets not seen in this ping have ended: the strong, lasting ones were fish.
  for (int k = 0; k < targetCount_;) {
    Target& target = targets_[static_cast<std::size_t>(k)];
    if (target.seen) {
      target.seen = false;
      ++k;
      continue;
    }
    if (identify && target.strength >= kStrengthForFish && target.pings >= kPingsForFish) record(target, timeStamp);
    removeTarget(k);
  }
}

int FishTracker::firstFishFrom(std::uint32_t timeStamp) const {
  const int count = fishCount();
  if (count == 0) return -1;
  // Fish are stored oldest first after the tail; their time stamps never decrease.
  const auto slotAt = [&](int n) { return (tail_ + 1 + n) % kRingSlots; };
  int low = 0;
  int high = count;
  while (low < high) {
    const int mid = (low + high) / 2;
    if (ring_[static_cast<std::size_t>(slotAt(mid))].timeStamp < timeStamp) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low < count ? slotAt(low) : -1;
}

}  // namespace r50

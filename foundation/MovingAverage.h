#pragma once

#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "foundation/SharedArray.h"

namespace r50 {

// An integer moving average over a fixed window of samples, as the sonar engine keeps for its
// depth and noise figures. The first sample fills the whole window, so the average starts at that
// value instead of climbing from zero.
//
// The samples live in the device heap. If the heap cannot supply them, the average stays empty
// (mean 0) and pushes are ignored until a later push finds room.
class MovingAverage : public HeapObject {
 public:
  static constexpr std::int32_t kDefaultWindow = 10;
  static constexpr float kDefaultScale = 100.0f;

  // make() and make(window, scale).
  MovingAverage();
  MovingAverage(std::int32_t window, float scale);
  // Copying would share the samples between two averages; assign() copies them.
  MovingAverage(const MovingAverage&) = delete;
  MovingAverage& operator=(const MovingAverage&) = delete;

  // Starts over, empty, with the given window and scale. The scale is the caller's unit factor,
  // carried only so that assign() copies between matching averages. A window below 1 is taken as
  // 1. False when the heap cannot supply the samples.
  bool make(std::int32_t window = kDefaultWindow, float scale = kDefaultScale);

  // Adds a sample, replacing the oldest. The first sample after make() or reset() fills the window.
  void push(std::int32_t value);
  // Empties the average and pushes `value`.
  void reset(std::int32_t value);
  // The sum of the window divided by its size, truncated toward zero; 0 while empty.
  std::int32_t mean() const;
  // Copies the samples, position and sum of `other` when both have the same window size and the
  // same scale; otherwise nothing changes. Returns whether it copied.
  bool assign(const MovingAverage& other);

  std::int32_t windowSize() const { return window_; }
  float scale() const { return scale_; }
  bool isEmpty() const { return next_ < 0; }

 private:
  // Allocates the samples if they are missing; false when the heap is exhausted.
  bool haveSamples();

  float scale_ = kDefaultScale;
  std::int32_t next_ = -1;
  std::int32_t window_ = kDefaultWindow;
  // Kept in 64 bits: a window of large samples would overflow 32, and the mean always fits.
  std::int64_t sum_ = 0;
  SharedArray<std::int32_t> samples_;
};

}  // namespace r50

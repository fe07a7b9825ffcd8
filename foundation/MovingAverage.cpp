/*
 * Keeps a ring of window samples and their running sum. A next_ of -1 marks an empty average, the
 * first push fills every slot, and each later push swaps the oldest slot's value out of the sum.
 */
#include "foundation/MovingAverage.h"

#include <cstring>

namespace r50 {

MovingAverage::MovingAverage() {
  make();
}

MovingAverage::MovingAverage(std::int32_t window, float scale) {
  make(window, scale);
}

bool MovingAverage::make(std::int32_t window, float scale) {
  scale_ = scale;
  window_ = window < 1 ? 1 : window;
  next_ = -1;
  sum_ = 0;
  // Dropping the old array first makes haveSamples() allocate one of the new window size, so an
  // array of another length is never indexed.
  samples_.reset();
  return haveSamples();
}

bool MovingAverage::haveSamples() {
  if (!samples_.isNull()) return true;
  samples_ = SharedArray<std::int32_t>::make(static_cast<std::size_t>(window_));
  return !samples_.isNull();
}

void MovingAverage::push(std::int32_t value) {
  if (!haveSamples()) return;
  if (next_ < 0) {
    for (std::int32_t& sample : samples_) sample = value;
    // Example: window 10 and first value 7 give sum 70 and mean 7.
    sum_ = std::int64_t{value} * window_;
    next_ = 0;
    return;
  }
  std::int32_t& oldest = samples_[static_cast<std::size_t>(next_)];
  // Taking out the replaced sample keeps the sum equal to the window's total without summing it
  // again.
  sum_ += std::int64_t{value} - oldest;
  oldest = value;
  if (++next_ == window_) next_ = 0;
}

void MovingAverage::reset(std::int32_t value) {
  next_ = -1;
  sum_ = 0;
  push(value);
}

std::int32_t MovingAverage::mean() const {
  return static_cast<std::int32_t>(sum_ / window_);
}

bool MovingAverage::assign(const MovingAverage& other) {
  if (&other == this) return true;
  if (other.window_ != window_ || other.scale_ != scale_) return false;
  if (other.samples_.isNull()) {
    // The other average never got its samples, so it is empty: so is this one now.
    next_ = -1;
    sum_ = 0;
    return true;
  }
  if (!haveSamples()) return false;
  // Copying window_ elements fits both arrays because the windows matched above.
  std::memcpy(samples_.data(), other.samples_.data(), static_cast<std::size_t>(window_) * sizeof(std::int32_t));
  next_ = other.next_;
  sum_ = other.sum_;
  return true;
}

}  // namespace r50

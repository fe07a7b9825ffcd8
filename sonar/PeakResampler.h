#pragma once

#include <cstdint>

namespace r50 {

// The one rule by which the sonar engine changes the length of a column of samples: the raw ping
// onto the depth column, onto a subscriber's or a chart view's height, the demo column onto the
// raw ping. Stretching repeats samples; shrinking keeps the maximum of the samples that fall into
// each output sample, so thin strong echoes survive a smaller picture.
//
// Both counts are distributed with an integer accumulator, so exactly `outCount` samples are
// written and every input sample is used. Nothing happens when either count is below 1.
// `in` and `out` must not overlap.
void resamplePeaks(const std::uint8_t* in, int inCount, std::uint8_t* out, int outCount);

// Scales a row index of a column of `fromCount` samples to one of `toCount` samples, in integers:
// (row x toCount) / fromCount.
inline std::int32_t scaleRow(std::int32_t row, std::int32_t toCount, std::int32_t fromCount) {
  return fromCount > 0 ? static_cast<std::int32_t>(static_cast<std::int64_t>(row) * toCount / fromCount)
                       : row;
}

}  // namespace r50

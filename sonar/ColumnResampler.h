#pragma once

#include <cstdint>

namespace r50 {

// Changes the length of a column of samples with the sonar engine's one peak-preserving rule,
// used for every change of column length (the demo column onto the raw ping, the raw ping onto the
// depth column, onto a subscriber's height or onto a chart view's height):
// - m == n: a copy;
// - m > n (stretching): every input sample is repeated, exactly m samples result;
// - m < n (shrinking): each output sample is the maximum of the input samples it covers, so thin
//   strong echoes survive.
// Nothing is written when either length is below 1. `in` holds n samples, `out` room for m; the
// two must not overlap.
void resampleColumn(const std::uint8_t* in, int n, std::uint8_t* out, int m);

}  // namespace r50

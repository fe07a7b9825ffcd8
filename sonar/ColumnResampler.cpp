#include "sonar/ColumnResampler.h"

#include <algorithm>
#include <cstring>

namespace r50 {

void resampleColumn(const std::uint8_t* in, int n, std::uint8_t* out, int m) {
  if (n < 1 || m < 1) return;
  if (m == n) {
    std::memcpy(out, in, static_cast<std::size_t>(n));
    return;
  }
  int written = 0;
  int accumulator = 0;
  if (m > n) {
    // Stretching: each input sample is written once and repeated while the accumulator still
    // holds a whole input step.
    for (int i = 0; i < n; ++i) {
      accumulator += m;
      do {
        if (written < m) out[written++] = in[i];
        accumulator -= n;
      } while (accumulator >= n);
    }
    return;
  }
  // Shrinking: each output sample is the strongest of the input samples it covers.
  int taken = 0;
  for (int o = 0; o < m; ++o) {
    accumulator += n;
    std::uint8_t peak = 0;
    do {
      if (taken < n) peak = std::max(peak, in[taken++]);
      accumulator -= m;
    } while (accumulator >= m);
    out[o] = peak;
  }
}

}  // namespace r50

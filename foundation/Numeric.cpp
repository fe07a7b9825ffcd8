#include "foundation/Numeric.h"

#include <cmath>
#include <limits>

namespace r50 {

namespace {

// Adding 0.5 and truncating goes wrong where the sum itself rounds: 0.49999997f + 0.5f is exactly
// 1 in float arithmetic, and above 2^23 (2^52 for double) the sum lands on the wrong integer.
// Splitting off the integer part is exact, so the fraction decides the direction reliably.
template <class Real>
std::int32_t roundHalfAwayFromZero(Real value) {
  if (std::isnan(value)) return 0;
  const Real whole = std::trunc(value);
  Real rounded = whole;
  if (value - whole >= Real(0.5)) rounded += Real(1);
  if (whole - value >= Real(0.5)) rounded -= Real(1);
  // The limits are powers of two, exactly representable in both types.
  if (rounded >= Real(2147483648.0)) return std::numeric_limits<std::int32_t>::max();
  if (rounded < Real(-2147483648.0)) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(rounded);
}

}  // namespace

std::int32_t roundNearest(float value) {
  return roundHalfAwayFromZero(value);
}

std::int32_t roundNearest(double value) {
  return roundHalfAwayFromZero(value);
}

double fahrenheit(double celsius) {
  return celsius * 1.8 + 32.0;
}

}  // namespace r50

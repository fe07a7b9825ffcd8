/*
 * Tests roundNearest on double and float inputs. Halves go away from zero, values just below a
 * half and large integers come out exact, results beyond the int32 range clamp to its limits, and
 * NaN gives 0. It also checks the Celsius-to-Fahrenheit conversion on a few fixed points.
 */
#include "foundation/Numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace r50 {
namespace {

TEST(RoundNearest, HalvesGoAwayFromZero) {
  struct Case {
    double value;
    std::int32_t rounded;
  };
  const Case cases[] = {{2.5, 3},   {-2.5, -3}, {-0.4, 0},   {0.4, 0},   {0.5, 1},   {-0.5, -1},
                        {1.49, 1},  {-1.51, -2}, {0.0, 0},   {-0.0, 0},  {7.0, 7},   {-7.0, -7},
                        {1e6 + 0.5, 1000001},   {-1e6 - 0.5, -1000001}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(roundNearest(c.value), c.rounded);
    // The float overload must give the same result for every case.
    EXPECT_EQ(roundNearest(static_cast<float>(c.value)), c.rounded);
  }
}

// Adding 0.5 before truncating rounds these wrongly, because the sum itself is rounded.
TEST(RoundNearest, ValuesJustBelowAHalfAndLargeIntegersStayExact) {
  EXPECT_EQ(roundNearest(std::nextafter(0.5f, 0.0f)), 0);
  EXPECT_EQ(roundNearest(std::nextafter(0.5, 0.0)), 0);
  EXPECT_EQ(roundNearest(-std::nextafter(0.5f, 0.0f)), 0);
  EXPECT_EQ(roundNearest(8388609.0f), 8388609);  // 2^23 + 1: every float here is an integer
  EXPECT_EQ(roundNearest(-8388609.0f), -8388609);
  // The quotient is 2^30 + 2^-22, which truncates to 2^30.
  EXPECT_EQ(roundNearest(4503599627370497.0 / 4194304.0), 1073741824);  // (2^52 + 1) / 2^22
}

TEST(RoundNearest, OutOfRangeSaturatesAndNotANumberIsZero) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  EXPECT_EQ(roundNearest(2147483647.0), kMax);
  EXPECT_EQ(roundNearest(2147483647.4), kMax);
  // Rounding away from zero gives 2^31, one past the largest int32, so the result clamps.
  EXPECT_EQ(roundNearest(2147483647.5), kMax);
  EXPECT_EQ(roundNearest(-2147483648.0), kMin);
  // Rounding away from zero gives -2^31 - 1, one below the smallest int32, so the result clamps.
  EXPECT_EQ(roundNearest(-2147483648.5), kMin);
  EXPECT_EQ(roundNearest(1e300), kMax);
  EXPECT_EQ(roundNearest(-std::numeric_limits<float>::infinity()), kMin);
  EXPECT_EQ(roundNearest(3e9f), kMax);
  // NaN has no order against the limits, so it gets a fixed answer of 0.
  EXPECT_EQ(roundNearest(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(roundNearest(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(Fahrenheit, ConvertsCelsius) {
  EXPECT_DOUBLE_EQ(fahrenheit(0.0), 32.0);
  EXPECT_DOUBLE_EQ(fahrenheit(100.0), 212.0);
  EXPECT_DOUBLE_EQ(fahrenheit(-40.0), -40.0);
  // 18.5 x 9 / 5 = 33.3, plus 32.
  EXPECT_DOUBLE_EQ(fahrenheit(18.5), 65.3);
}

}  // namespace
}  // namespace r50

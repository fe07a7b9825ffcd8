/*
 * Checks the fixed-point sine and cosine, which return values scaled by 65536, against the library
 * cosine rounded the same way. It covers the quadrant edges, every whole angle from -720 to 720,
 * and angles near the 32-bit limits. It then checks atan2Eighths, whose result is in eighths of a
 * degree, and atan2Deg on the axes, the diagonals and the origin. The arctangent is also compared
 * with the library all round the circle, on every small vector, and at extreme components, each
 * within a stated tolerance.
 */
#include "foundation/Trigonometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace r50 {
namespace {

// Radians per degree, used both to feed std::cos and to turn std::atan2 results back into degrees.
constexpr double kDegree = std::numbers::pi / 180.0;

// Takes a 64-bit angle so callers can pass degrees - 90 for INT32_MIN without overflow; reducing
// modulo 360 first keeps the argument to std::cos small (the remainder keeps the sign, which the
// even cosine ignores). For 60: cos is 0.5, and 0.5 x 65536 gives 32768.
std::int32_t expectedCos(std::int64_t degrees) {
  return static_cast<std::int32_t>(std::lround(std::cos(static_cast<double>(degrees % 360) * kDegree) * 65536.0));
}

TEST(Trigonometry, CosineAtTheQuadrantEdgesAndTableEnds) {
  struct Case {
    std::int32_t degrees;
    std::int32_t cosine;
  };
  // For 89 degrees: cos(89 degrees) is about 0.017452, times 65536 is about 1143.8, which rounds
  // to 1144. The case 720 + 60 is 780, which reduces to 60 and gives 32768.
  const Case cases[] = {{0, 65536},      {1, 65526},   {89, 1144},   {90, 0},       {91, -1144},
                        {179, -65526},   {180, -65536}, {181, -65526}, {269, -1144},  {270, 0},
                        {271, 1144},     {359, 65526}, {360, 65536}, {-90, 0},      {-180, -65536},
                        {-1, 65526},     {-359, 65526}, {720 + 60, 32768}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    EXPECT_EQ(cosDeg(c.degrees), c.cosine);
  }
  EXPECT_EQ(sinDeg(30), 32768);
  // Sine of x equals cosine of x - 90, so sinDeg(30) must match cosDeg(-60).
  EXPECT_EQ(sinDeg(30), cosDeg(-60));
  EXPECT_EQ(cosDeg(-60), cosDeg(300));
  EXPECT_EQ(sinDeg(90), 65536);
  EXPECT_EQ(sinDeg(-90), -65536);
}

TEST(Trigonometry, EveryWholeAngleMatchesTheRoundedLibraryValue) {
  for (std::int32_t degrees = -720; degrees <= 720; ++degrees) {
    SCOPED_TRACE(degrees);
    ASSERT_EQ(cosDeg(degrees), expectedCos(degrees));
    // Sine is checked as the cosine 90 degrees earlier, widened to 64 bits before subtracting.
    ASSERT_EQ(sinDeg(degrees), expectedCos(std::int64_t{degrees} - 90));
  }
}

TEST(Trigonometry, AnglesNearThe32BitLimitsReduceWithoutOverflow) {
  // INT32_MIN - 90 does not fit in 32 bits, so the sine reference below is built from a 64-bit
  // copy.
  const std::int32_t angles[] = {std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::min() + 89,
                                 std::numeric_limits<std::int32_t>::max(),
                                 std::numeric_limits<std::int32_t>::max() - 45};
  for (std::int32_t degrees : angles) {
    SCOPED_TRACE(degrees);
    EXPECT_EQ(cosDeg(degrees), expectedCos(degrees));
    EXPECT_EQ(sinDeg(degrees), expectedCos(std::int64_t{degrees} - 90));
  }
}

TEST(Trigonometry, ArctangentOnTheAxesDiagonalsAndOrigin) {
  struct Case {
    // Eighths are the angle times 8, so 90 degrees is 720 and 180 degrees is 1440.
    std::int32_t y, x, eighths, degrees;
  };
  // The origin yields 0, and (-1, -1000) yields -1440 rather than +1440 because y is negative.
  const Case cases[] = {
      {0, 0, 0, 0},        {0, 5, 0, 0},          {3, 0, 720, 90},      {-3, 0, -720, -90},
      {0, -5, 1440, 180},  {1, 1, 360, 45},        {1, -1, 1080, 135},   {-1, 1, -360, -45},
      {-1, -1, -1080, -135}, {7, 7, 360, 45},      {-1, -1000, -1440, -180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "y=" << c.y << " x=" << c.x);
    EXPECT_EQ(atan2Eighths(c.y, c.x), c.eighths);
    EXPECT_EQ(atan2Deg(c.y, c.x), c.degrees);
  }
  // Degrees are the eighths shifted, so a hair below zero is -1 degree.
  EXPECT_EQ(atan2Eighths(-1, 100), -4);
  // Here -4 eighths is half a degree below zero; a floor gives -1, where truncating division would
  // give 0.
  EXPECT_EQ(atan2Deg(-1, 100), -1);
}

// The table is indexed by the ratio x 512 truncated, which costs up to one step of atan (at most
// 1/512 radian, about 0.9 eighths) on top of the table's own rounding (half an eighth).
constexpr double kToleranceEighths = 1.0 / 512.0 / kDegree * 8.0 + 0.5;

// The tolerance works out to about 0.90 + 0.5 = 1.40 eighths. When one side is near +1440 and the
// other near -1440, the raw difference is near 2880, and folding it gives the true gap: 2880 -
// 2879.5 = 0.5.
double errorEighths(std::int32_t y, std::int32_t x) {
  const double exact = std::atan2(static_cast<double>(y), static_cast<double>(x)) / kDegree * 8.0;
  double error = std::fabs(atan2Eighths(y, x) - exact);
  // +180 and -180 degrees are the same direction.
  if (error > 1440.0) error = 2880.0 - error;
  return error;
}

TEST(Trigonometry, ArctangentFollowsTheLibraryAllAroundTheCircle) {
  // A radius of 2000000000 keeps both rounded components within the int32 range, since the size of
  // each component is at most the radius.
  for (std::int32_t radius : {10, 1000, 100000, 2000000000}) {
    for (int tenths = -1800; tenths < 1800; ++tenths) {
      const double angle = tenths / 10.0 * kDegree;
      const auto x = static_cast<std::int32_t>(std::lround(radius * std::cos(angle)));
      const auto y = static_cast<std::int32_t>(std::lround(radius * std::sin(angle)));
      ASSERT_LE(errorEighths(y, x), kToleranceEighths) << "radius " << radius << " angle " << tenths / 10.0;
    }
  }
  // Every small vector, where the truncation weighs most.
  for (std::int32_t y = -64; y <= 64; ++y) {
    for (std::int32_t x = -64; x <= 64; ++x) {
      if (x == 0 && y == 0) continue;
      ASSERT_LE(errorEighths(y, x), kToleranceEighths) << "y=" << y << " x=" << x;
    }
  }
}

TEST(Trigonometry, ArctangentOfExtremeComponentsIsSound) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // The diagonal (kMin, kMin) is -135 degrees, which is -1080 eighths; (0, kMin) is 180 degrees
  // and (kMin, 0) is -90 degrees.
  EXPECT_EQ(atan2Eighths(kMin, kMin), -1080);
  EXPECT_EQ(atan2Eighths(kMax, kMax), 360);
  EXPECT_EQ(atan2Eighths(0, kMin), 1440);
  EXPECT_EQ(atan2Eighths(kMin, 0), -720);
  // The grid includes kMin, whose negation does not fit in int32, so every pairing of extremes has
  // to stay within the tolerance.
  const std::int32_t values[] = {kMin, kMin + 1, -1, 1, kMax};
  for (std::int32_t y : values) {
    for (std::int32_t x : values) {
      SCOPED_TRACE(::testing::Message() << "y=" << y << " x=" << x);
      EXPECT_LE(errorEighths(y, x), kToleranceEighths);
    }
  }
}

}  // namespace
}  // namespace r50

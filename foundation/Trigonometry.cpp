#include "foundation/Trigonometry.h"

#include <array>

namespace r50 {

namespace {

// The tables are computed by the compiler, rounded to the nearest integer, from power series that
// are accurate far beyond the tables' resolution on the ranges used.
constexpr double kPi = 3.14159265358979323846;

// cos(x) for 0 <= x <= pi/2.
constexpr double seriesCos(double x) {
  double term = 1.0;
  double sum = 1.0;
  for (int k = 1; k < 30; ++k) {
    term *= -x * x / ((2.0 * k - 1.0) * (2.0 * k));
    sum += term;
  }
  return sum;
}

// atan(t) for |t| <= 0.42, where the series converges quickly.
constexpr double seriesAtan(double t) {
  double power = t;
  double sum = 0.0;
  for (int k = 0; k < 60; ++k) {
    sum += power / (2.0 * k + 1.0);
    power *= -t * t;
  }
  return sum;
}

// atan(r) for 0 <= r <= 1; above tan(22.5 degrees) it uses atan(r) = pi/4 + atan((r-1)/(r+1)).
constexpr double rangeAtan(double r) {
  return r <= 0.41421356 ? seriesAtan(r) : kPi / 4.0 + seriesAtan((r - 1.0) / (r + 1.0));
}

constexpr std::int32_t roundPositive(double value) {
  return static_cast<std::int32_t>(value + 0.5);
}

// Entry d is cos(d degrees) x 65536.
constexpr std::array<std::int32_t, 91> makeCosineTable() {
  std::array<std::int32_t, 91> table{};
  for (int degrees = 0; degrees <= 90; ++degrees) {
    table[static_cast<std::size_t>(degrees)] = roundPositive(seriesCos(degrees * kPi / 180.0) * 65536.0);
  }
  return table;
}

// Entry i is atan(i / 512) in eighths of a degree: 0 .. 360.
constexpr std::array<std::int32_t, 513> makeArctangentTable() {
  std::array<std::int32_t, 513> table{};
  for (int i = 0; i <= 512; ++i) {
    table[static_cast<std::size_t>(i)] = roundPositive(rangeAtan(i / 512.0) * 180.0 / kPi * 8.0);
  }
  return table;
}

constexpr std::array<std::int32_t, 91> kCosine = makeCosineTable();
constexpr std::array<std::int32_t, 513> kArctangent = makeArctangentTable();

static_assert(kCosine[0] == 65536 && kCosine[1] == 65526 && kCosine[89] == 1144 && kCosine[90] == 0);
static_assert(kArctangent[0] == 0 && kArctangent[512] == 360);

constexpr std::int32_t kHalfTurnEighths = 1440;
constexpr std::int32_t kQuarterTurnEighths = 720;

// |v| without overflow for the most negative value.
constexpr std::uint64_t magnitude(std::int32_t v) {
  return static_cast<std::uint64_t>(v < 0 ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v));
}

}  // namespace

std::int32_t cosDeg(std::int32_t degrees) {
  std::int32_t a = degrees % 360;
  if (a < 0) a += 360;
  if (a <= 90) return kCosine[static_cast<std::size_t>(a)];
  if (a <= 180) return -kCosine[static_cast<std::size_t>(180 - a)];
  if (a <= 270) return -kCosine[static_cast<std::size_t>(a - 180)];
  return kCosine[static_cast<std::size_t>(360 - a)];
}

std::int32_t sinDeg(std::int32_t degrees) {
  // Reduced first, so that subtracting the quarter turn cannot overflow near the 32-bit limit.
  return cosDeg(degrees % 360 - 90);
}

std::int32_t atan2Eighths(std::int32_t y, std::int32_t x) {
  if (x == 0) return y > 0 ? kQuarterTurnEighths : (y < 0 ? -kQuarterTurnEighths : 0);
  // Magnitudes in 64 bits: |INT32_MIN| does not fit 32 bits, nor does a magnitude times 512.
  // ax > 0 here, and ay > 0 whenever ay > ax, so neither division is by zero.
  const std::uint64_t ax = magnitude(x);
  const std::uint64_t ay = magnitude(y);
  const std::int32_t t = ax >= ay ? kArctangent[static_cast<std::size_t>(ay * 512 / ax)]
                                  : kQuarterTurnEighths - kArctangent[static_cast<std::size_t>(ax * 512 / ay)];
  if (x > 0) return y >= 0 ? t : -t;
  return y >= 0 ? kHalfTurnEighths - t : t - kHalfTurnEighths;
}

std::int32_t atan2Deg(std::int32_t y, std::int32_t x) {
  return atan2Eighths(y, x) >> 3;
}

}  // namespace r50

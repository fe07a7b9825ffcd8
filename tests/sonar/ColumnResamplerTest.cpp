// Changing the length of a column: stretching repeats, shrinking keeps the peaks.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sonar/ColumnResampler.h"

namespace r50 {
namespace {

struct Case {
  const char* name;
  std::vector<std::uint8_t> in;
  int outCount;
  std::vector<std::uint8_t> expected;
};

TEST(ColumnResampler, StretchesShrinksAndCopiesByTheAccumulatorRule) {
  const Case cases[] = {
      {"copy", {1, 2, 3}, 3, {1, 2, 3}},
      {"double", {1, 2, 3}, 6, {1, 1, 2, 2, 3, 3}},
      // 3 onto 5: the accumulator gives the samples 2, 2 and 1 copies.
      {"uneven stretch", {7, 8, 9}, 5, {7, 8, 8, 9, 9}},
      {"halve keeps the larger of each pair", {1, 9, 4, 2, 0, 5}, 3, {9, 4, 5}},
      // 5 onto 2: the first output takes 2 samples, the second the last 3.
      {"uneven shrink", {1, 200, 3, 4, 5}, 2, {200, 5}},
      {"one strong sample among many", {0, 0, 0, 0, 0, 0, 0, 250, 0, 0}, 3, {0, 0, 250}},
      {"everything into one", {3, 1, 4, 1, 5, 9, 2, 6}, 1, {9}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(c.outCount), 0xEE);
    resampleColumn(c.in.data(), static_cast<int>(c.in.size()), out.data(), c.outCount);
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(ColumnResampler, WritesExactlyTheOutputLengthForEveryPairOfCounts) {
  for (int n : {1, 7, 304, 960, 1280, 2000}) {
    // A rising ramp: the last output sample always holds the last input sample.
    std::vector<std::uint8_t> in(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) in[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 250 / n);
    for (int m : {1, 2, 19, 304, 959, 1280, 1999, 2000, 4000}) {
      std::vector<std::uint8_t> out(static_cast<std::size_t>(m) + 1, 0xEE);
      resampleColumn(in.data(), n, out.data(), m);
      EXPECT_EQ(out[static_cast<std::size_t>(m)], 0xEE) << n << " onto " << m << " overran";
      EXPECT_EQ(out[static_cast<std::size_t>(m) - 1], in[static_cast<std::size_t>(n) - 1])
          << n << " onto " << m;
    }
  }
}

TEST(ColumnResampler, DoesNothingWithoutSamples) {
  std::uint8_t in[2] = {5, 6};
  std::uint8_t out[2] = {0xEE, 0xEE};
  resampleColumn(in, 0, out, 2);
  resampleColumn(in, 2, out, 0);
  resampleColumn(in, 2, out, -1);
  EXPECT_EQ(out[0], 0xEE);
  EXPECT_EQ(out[1], 0xEE);
}

}  // namespace
}  // namespace r50

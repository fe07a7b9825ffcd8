#include "sonar/ColumnResampler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace r50 {
namespace {

struct ResampleCase {
  const char* name;
  std::vector<std::uint8_t> in;
  int outLength;
  std::vector<std::uint8_t> expected;
};

TEST(ColumnResampler, CopiesStretchesAndShrinksKeepingPeaks) {
  const ResampleCase cases[] = {
      {"same length copies", {1, 2, 3}, 3, {1, 2, 3}},
      {"stretch repeats each sample", {10, 20}, 3, {10, 20, 20}},
      {"stretch to double", {1, 2, 3}, 6, {1, 1, 2, 2, 3, 3}},
      {"stretch one sample", {7}, 4, {7, 7, 7, 7}},
      {"shrink keeps a thin strong echo", {0, 0, 0, 200, 0, 0, 0, 0}, 2, {200, 0}},
      {"shrink takes the maximum per group", {1, 9, 3, 4, 8, 2}, 3, {9, 4, 8}},
      {"shrink uneven", {5, 1, 1, 6, 1}, 2, {5, 6}},
      {"shrink to one", {3, 250, 4}, 1, {250}},
  };
  for (const ResampleCase& c : cases) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(c.outLength) + 1, 0xEE);
    resampleColumn(c.in.data(), static_cast<int>(c.in.size()), out.data(), c.outLength);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.end() - 1), c.expected) << c.name;
    EXPECT_EQ(out.back(), 0xEE) << c.name << ": wrote past the output";
  }
}

TEST(ColumnResampler, EveryLengthPairFillsExactlyTheOutput) {
  // The unit's columns: 960 demo samples, 1280 raw samples, 2000 depth bins, view heights.
  const int lengths[] = {1, 7, 100, 304, 960, 1280, 2000};
  for (int n : lengths) {
    for (int m : lengths) {
      std::vector<std::uint8_t> in(static_cast<std::size_t>(n), 0);
      in[static_cast<std::size_t>(n) - 1] = 99;  // the deepest sample must reach the last output
      std::vector<std::uint8_t> out(static_cast<std::size_t>(m) + 1, 0xEE);
      resampleColumn(in.data(), n, out.data(), m);
      EXPECT_EQ(out[static_cast<std::size_t>(m)], 0xEE) << n << " -> " << m;
      EXPECT_EQ(out[static_cast<std::size_t>(m) - 1], 99) << n << " -> " << m;
      // The deepest input fills a suffix of the output: one sample when shrinking, m / n or
      // m / n + 1 when stretching; nothing else is set.
      int suffix = 0;
      while (suffix < m && out[static_cast<std::size_t>(m - 1 - suffix)] == 99) ++suffix;
      int others = 0;
      for (int i = 0; i < m - suffix; ++i) others += out[static_cast<std::size_t>(i)] != 0;
      EXPECT_EQ(others, 0) << n << " -> " << m;
      if (m <= n) {
        EXPECT_EQ(suffix, 1) << n << " -> " << m;
      } else {
        EXPECT_TRUE(suffix == m / n || suffix == m / n + 1) << n << " -> " << m << ": " << suffix;
      }
    }
  }
}

TEST(ColumnResampler, EmptyLengthsWriteNothing) {
  std::uint8_t in[2] = {1, 2};
  std::uint8_t out[2] = {0xEE, 0xEE};
  resampleColumn(in, 0, out, 2);
  resampleColumn(in, 2, out, 0);
  resampleColumn(in, -5, out, 2);
  EXPECT_EQ(out[0], 0xEE);
  EXPECT_EQ(out[1], 0xEE);
}

}  // namespace
}  // namespace r50

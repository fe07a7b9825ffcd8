// A view's column is shrunk to the view's height first and coloured there: the band along the top
// of every echo survives at any height, band colour 0 included.
#include "sonar/ViewColumn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "sonar/ColumnResampler.h"
#include "sonar/SonarBuffers.h"

namespace r50 {
namespace {

constexpr std::int32_t kChartLine = 50;
constexpr std::int32_t kNoBright = 256;

// Weak noise (below ChartLine) with one echo of 60 samples at 600..659 and the bottom, a thick
// echo, from sample 900.
std::vector<std::uint8_t> pingWithAnEcho() {
  std::vector<std::uint8_t> ping(kRawPingSamples, 20);
  std::fill(ping.begin() + 600, ping.begin() + 660, std::uint8_t{200});
  std::fill(ping.begin() + 900, ping.end(), std::uint8_t{180});
  return ping;
}

// The first row of `column` from `from` on that is not `background`.
int firstEchoRow(const std::vector<std::uint8_t>& column, int from, std::uint8_t background) {
  for (int row = from; row < static_cast<int>(column.size()); ++row) {
    if (column[static_cast<std::size_t>(row)] != background) return row;
  }
  return -1;
}

TEST(ViewColumn, TheBandSurvivesAtEveryHeight) {
  struct Case {
    std::int32_t palette;
    int height;
    int bandRows;  // 6 x height / 1280, at least 1; palette 2 draws no band
  };
  for (const Case c : {Case{0, 304, 1}, Case{0, 152, 1}, Case{0, 640, 3}, Case{0, 1280, 6},
                       Case{1, 304, 1}, Case{6, 304, 1}, Case{2, 304, 0}}) {
    ColumnPalette palette;
    palette.build(c.palette);
    const std::vector<std::uint8_t> ping = pingWithAnEcho();
    std::vector<std::uint8_t> column(static_cast<std::size_t>(c.height));
    makeViewColumn(palette, ViewPing{ping.data(), -1, kRawPingSamples, false}, c.height, kChartLine,
                   kNoBright, column.data());
    const ColumnPalette::Segment& water = palette.segment(1);
    const int echo = firstEchoRow(column, 0, water.background);
    ASSERT_EQ(echo, 600 * c.height / kRawPingSamples)
        << "palette " << c.palette << ", height " << c.height;
    for (int row = echo; row < echo + c.bandRows; ++row) {
      EXPECT_EQ(column[static_cast<std::size_t>(row)], water.band)
          << "palette " << c.palette << ", height " << c.height << ", row " << row;
    }
    const std::uint8_t after = column[static_cast<std::size_t>(echo + c.bandRows)];
    EXPECT_GE(after, water.lo) << "the ramp follows the band; palette " << c.palette << ", height "
                               << c.height;
    EXPECT_LE(after, water.hi);
  }
}

// The fixture's bands are ones that colouring first and shrinking after would lose: at half a
// chart's height every output row covers more samples than a band is wide.
TEST(ViewColumn, ShrinkingColoursWouldLoseTheBand) {
  ColumnPalette palette;
  palette.build(0);
  std::vector<std::uint8_t> coloured = pingWithAnEcho();
  palette.colour(coloured.data(), 0, kRawPingSamples, -1, kRawPingSamples, false, kChartLine,
                 kNoBright, kRawPingSamples, false);
  std::vector<std::uint8_t> shrunk(152);
  resampleColumn(coloured.data(), kRawPingSamples, shrunk.data(), 152);
  EXPECT_EQ(std::count(shrunk.begin(), shrunk.end(), palette.segment(1).band), 0);
}

// The surface and bottom rows are scaled to the view's height: with the water blanked for fish
// symbols the echo above the bottom goes, and the bottom starts with its band at its scaled row.
TEST(ViewColumn, BlankedWaterEndsAtTheScaledBottomRow) {
  ColumnPalette palette;
  palette.build(6);  // three segments: the bottom has a ramp of its own
  const std::vector<std::uint8_t> ping = pingWithAnEcho();
  for (const int height : {304, 1280}) {
    std::vector<std::uint8_t> column(static_cast<std::size_t>(height));
    makeViewColumn(palette, ViewPing{ping.data(), 30, 900, true}, height, kChartLine, kNoBright,
                   column.data());
    const int bottom = 900 * height / kRawPingSamples;
    const ColumnPalette::Segment& water = palette.segment(1);
    const ColumnPalette::Segment& ground = palette.segment(2);
    for (int row = 0; row < bottom; ++row) {
      ASSERT_EQ(column[static_cast<std::size_t>(row)], water.background)
          << height << ", row " << row;
    }
    EXPECT_EQ(column[static_cast<std::size_t>(bottom)], ground.band) << height;
    const std::uint8_t below =
        column[static_cast<std::size_t>(bottom + std::max(6 * height / kRawPingSamples, 1))];
    EXPECT_GE(below, ground.lo) << height;
    EXPECT_LE(below, ground.hi) << height;
  }
}

}  // namespace
}  // namespace r50

#include "sonar/ColumnPalette.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace r50 {
namespace {

constexpr int kLength = 1280;
constexpr std::int32_t kNoBright = 256;  // POS above every sample

struct Coloured {
  std::vector<std::uint8_t> column;
  std::int32_t bright;
};

// Colours a column of amplitudes (zero-padded to 1280 rows) with the whole column in view.
Coloured colour(ColumnPalette& palette, std::vector<std::uint8_t> amplitudes, std::int32_t chartLine,
                int surfaceRow = -1, int bottomRow = kLength, bool blank = false, std::int32_t pos = kNoBright) {
  amplitudes.resize(kLength, 0);
  const std::int32_t bright =
      palette.colour(amplitudes.data(), 0, kLength, surfaceRow, bottomRow, blank, chartLine, pos, kLength, false);
  return {amplitudes, bright};
}

TEST(ColumnPalette, TintmarkSetsTheScale) {
  const std::pair<int, int> cases[] = {{50, 20}, {0, 220}, {32, 92}, {25, 120}};
  for (auto [tintmark, scale] : cases) {
    ColumnPalette palette;
    palette.setTintmark(tintmark);
    EXPECT_EQ(palette.scale(), scale) << tintmark;
    EXPECT_EQ(palette.offset(), -6);
  }
}

TEST(ColumnPalette, EchoesReachTheStrongestColourScaleStepsAboveChartLine) {
  // Tintmark 50 (scale 20): the strongest colour 20 steps above ChartLine; Tintmark 0 (scale
  // 220) spreads the ramp over 217 steps.
  const std::pair<int, int> cases[] = {{50, 20}, {0, 217}, {32, 91}};
  for (auto [tintmark, steps] : cases) {
    ColumnPalette palette;
    palette.setTintmark(tintmark);
    palette.build(0);
    palette.rebuildTables(30);
    const ColumnPalette::Segment& water = palette.segment(1);
    EXPECT_EQ(water.table[30], 188) << tintmark;
    EXPECT_LT(water.table[static_cast<std::size_t>(30 + steps - 1)], 252) << tintmark;
    EXPECT_EQ(water.table[static_cast<std::size_t>(30 + steps)], 252) << tintmark;
    EXPECT_EQ(water.table[0], 188) << "below the offset stays at the weakest colour";
  }
}

TEST(ColumnPalette, BandAlongTheTopOfEveryEchoThenTheRamp) {
  ColumnPalette palette;  // palette 0: band width 6, band colour 0, background 15
  palette.setTintmark(50);
  palette.build(0);
  std::vector<std::uint8_t> amplitudes(60, 5);  // weak: below ChartLine
  for (int row = 10; row < 13; ++row) amplitudes[static_cast<std::size_t>(row)] = 200;  // 3-sample echo
  for (int row = 20; row < 30; ++row) amplitudes[static_cast<std::size_t>(row)] = 200;  // 10-sample echo
  amplitudes[40] = 0;
  const Coloured out = colour(palette, amplitudes, 100);
  EXPECT_EQ(out.column[9], 15);
  for (int row = 10; row < 13; ++row) EXPECT_EQ(out.column[static_cast<std::size_t>(row)], 0) << row;
  EXPECT_EQ(out.column[13], 15);
  for (int row = 20; row < 26; ++row) EXPECT_EQ(out.column[static_cast<std::size_t>(row)], 0) << row;
  for (int row = 26; row < 30; ++row) EXPECT_EQ(out.column[static_cast<std::size_t>(row)], 252) << row;
  EXPECT_EQ(out.column[40], 15) << "an empty sample takes the bottom segment's background";
}

TEST(ColumnPalette, FollowsChartLineLazily) {
  ColumnPalette palette;
  palette.rebuildTables(50);
  palette.follow(55);
  EXPECT_EQ(palette.offset(), 50);
  palette.follow(44);
  EXPECT_EQ(palette.offset(), 44);
  // colour() follows too: a threshold far from the tables rebuilds them.
  colour(palette, {1, 2, 3}, 120);
  EXPECT_EQ(palette.offset(), 120);
}

TEST(ColumnPalette, RegionPaletteColoursSurfaceWaterAndBottomApart) {
  ColumnPalette palette;
  palette.build(6);
  EXPECT_EQ(palette.segment(0).lo, 188);
  EXPECT_EQ(palette.segment(0).hi, 203);
  EXPECT_EQ(palette.segment(1).lo, 220);
  EXPECT_EQ(palette.segment(1).hi, 252);
  EXPECT_EQ(palette.segment(2).lo, 204);
  EXPECT_EQ(palette.segment(2).hi, 219);
  palette.rebuildTables(10);
  // The same strong echo in each region, surface at row 100, bottom at row 200.
  std::vector<std::uint8_t> amplitudes(300, 0);
  for (int row : {50, 150, 250}) {
    for (int k = 0; k < 10; ++k) amplitudes[static_cast<std::size_t>(row + k)] = 250;
  }
  amplitudes[120] = 5;  // weak water sample
  amplitudes[220] = 5;  // weak bottom sample
  const Coloured out = colour(palette, amplitudes, 10, 100, 200);
  EXPECT_EQ(out.column[58], 203);
  EXPECT_EQ(out.column[158], 252);
  EXPECT_EQ(out.column[258], 219);
  EXPECT_EQ(out.column[120], 15) << "water background";
  EXPECT_EQ(out.column[220], 0) << "bottom background";
}

TEST(ColumnPalette, BlankedWaterLeavesOnlyTheBottom) {
  ColumnPalette palette;
  palette.build(0);
  std::vector<std::uint8_t> amplitudes(400, 180);
  const Coloured out = colour(palette, amplitudes, 20, 10, 300, true);
  for (int row = 0; row < 300; ++row) ASSERT_EQ(out.column[static_cast<std::size_t>(row)], 15) << row;
  for (int row = 300; row < 306; ++row) EXPECT_EQ(out.column[static_cast<std::size_t>(row)], 0) << "band at " << row;
  EXPECT_GE(out.column[306], 188);
}

TEST(ColumnPalette, BandWidthsScaleWithTheColumnLength) {
  ColumnPalette palette;
  palette.build(0);
  // A 304-row view: 6 x 304 / 1280 = 1 row of band.
  std::vector<std::uint8_t> column(304, 0);
  for (int row = 100; row < 110; ++row) column[static_cast<std::size_t>(row)] = 200;
  palette.colour(column.data(), 0, 304, -1, 304, false, 20, kNoBright, 304, true);
  EXPECT_EQ(column[100], 0);
  EXPECT_GE(column[101], 188);
}

TEST(ColumnPalette, CountsBrightSamples) {
  ColumnPalette palette;
  palette.build(0);
  std::vector<std::uint8_t> amplitudes = {10, 100, 150, 151, 200, 0, 3};
  EXPECT_EQ(colour(palette, amplitudes, 50, -1, kLength, false, 150).bright, 3);
  // A palette whose water band and background are one colour reports no bright samples.
  palette.build(2);
  EXPECT_EQ(colour(palette, amplitudes, 50, -1, kLength, false, 150).bright, 0);
}

TEST(ColumnPalette, LcdEntriesCarryThePaletteRamp) {
  ColumnPalette palette;
  palette.build(0);
  std::vector<std::pair<int, int>> entries;
  palette.applyTo([&](std::uint8_t index, std::uint8_t level) { entries.emplace_back(index, level); });
  ASSERT_EQ(entries.size(), 65u);
  EXPECT_EQ(entries.front().first, 188);
  EXPECT_EQ(entries.back().first, 252);
  EXPECT_EQ(entries.front().second, 0);
  EXPECT_NEAR(entries.back().second, 187, 1);  // ramp entry 64 x 255 / 65 = 251
  for (std::size_t i = 1; i < entries.size(); ++i) EXPECT_GE(entries[i].second, entries[i - 1].second);
  // Palette 1 is the inverse ramp.
  palette.build(1);
  EXPECT_EQ(palette.grayLevel(0), 255);
  EXPECT_LT(palette.grayLevel(64), 5);
  // Palettes 3 and 4 run from blue through purple and red to yellow.
  palette.build(3);
  EXPECT_EQ(palette.rgb(0).b, 99);
  EXPECT_GT(palette.rgb(64).r, 240);
  EXPECT_GT(palette.rgb(64).g, 240);
}

TEST(ColumnPalette, UserPalettesAreTakenOnlyWithAValidBandWidth) {
  ColumnPalette palette;
  std::array<std::uint8_t, ColumnPalette::kBlockBytes> block{};
  block[0] = 2;  // band width 2
  block[4] = 7;  // band colour
  block[8] = 9;  // background
  for (int i = 0; i < 256; ++i) block[static_cast<std::size_t>(12 + 3 * i)] = static_cast<std::uint8_t>(255 - i);
  EXPECT_TRUE(palette.setUserPalette(block.data()));
  palette.build(5);
  EXPECT_EQ(palette.bandWidth(1), 2);
  EXPECT_EQ(palette.segment(1).band, 7);
  EXPECT_EQ(palette.segment(2).background, 9);
  EXPECT_EQ(palette.rgb(0).r, 255);

  block[1] = 0x80;  // first u16 negative: ignored
  block[4] = 1;
  EXPECT_FALSE(palette.setUserPalette(block.data()));
  palette.build(5);
  EXPECT_EQ(palette.segment(1).band, 7) << "the earlier user palette stays";

  // The regions palette: three blocks for surface, water and bottom.
  std::array<std::uint8_t, 3 * ColumnPalette::kBlockBytes> regions{};
  regions[ColumnPalette::kBlockBytes + 8] = 4;       // water background
  regions[2 * ColumnPalette::kBlockBytes + 8] = 11;  // bottom background
  EXPECT_TRUE(palette.setUserRegions(regions.data()));
  palette.build(7);
  EXPECT_EQ(palette.segment(1).background, 4);
  EXPECT_EQ(palette.segment(2).background, 11);
}

}  // namespace
}  // namespace r50

#include "host/desktop/ShapeRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace r50::desktop {
namespace {

struct PixelCase {
  std::uint32_t pixel;
  bool background;
};

class KeyColourRule : public testing::TestWithParam<PixelCase> {};

TEST_P(KeyColourRule, ClassifiesThePixel) {
  EXPECT_EQ(ShapeRegion::isBackground(GetParam().pixel), GetParam().background)
      << std::hex << GetParam().pixel;
}

INSTANTIATE_TEST_SUITE_P(
    EachChannel, KeyColourRule,
    testing::Values(PixelCase{0xFFFF00FF, true},    // the key colour
                    PixelCase{0xFFFF10FF, true},    // green at the tolerance
                    PixelCase{0xFFFF11FF, false},   // green beyond it
                    PixelCase{0xFFFE00FF, false},   // red below the key colour
                    PixelCase{0xFFFF00FE, false},   // blue below the key colour
                    PixelCase{0xFFF000F0, false},   // a darker magenta is part of the picture
                    PixelCase{0xFF000000, false},   // black
                    PixelCase{0x00123456, true},    // fully transparent
                    PixelCase{0x01123456, false})); // barely opaque

// Paints a picture from rows of text: '.' background, '#' opaque.
std::vector<std::uint32_t> picture(const std::vector<std::string>& rows, int stride) {
  std::vector<std::uint32_t> pixels(rows.size() * stride, 0xFFFF00FF);
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      if (rows[y][x] == '#') pixels[y * stride + x] = 0xFF202020;
    }
  }
  return pixels;
}

// Paints the rectangles back, checking that none overlaps another.
std::vector<std::string> paint(const std::vector<Rect>& rects, int width, int height) {
  std::vector<std::string> rows(height, std::string(width, '.'));
  for (const Rect& r : rects) {
    for (int y = r.y; y < r.bottom(); ++y) {
      for (int x = r.x; x < r.right(); ++x) {
        EXPECT_EQ(rows[y][x], '.') << "overlap at " << x << "," << y;
        rows[y][x] = '#';
      }
    }
  }
  return rows;
}

TEST(ShapeRegion, CoversExactlyTheOpaquePixelsOfASmallSkin) {
  const std::vector<std::string> skin = {
      "..####..",
      ".######.",
      "##.##.##",
      "##.##.##",
      ".######.",
      "........",
      "#......#",
  };
  const int width = 8, stride = 11;  // rows padded, as in a real image
  const std::vector<std::uint32_t> pixels = picture(skin, stride);
  const std::vector<Rect> runs =
      ShapeRegion::opaqueRuns(pixels.data(), width, static_cast<int>(skin.size()), stride);
  EXPECT_EQ(paint(runs, width, static_cast<int>(skin.size())), skin);
  // Whole runs, row by row: 1 + 1 + 3 + 3 + 1 + 0 + 2.
  EXPECT_EQ(runs.size(), 11u);
  EXPECT_NE(std::find(runs.begin(), runs.end(), Rect{3, 3, 2, 1}), runs.end());
  EXPECT_TRUE(std::is_sorted(runs.begin(), runs.end(), [](const Rect& a, const Rect& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  }));
}

TEST(ShapeRegion, EmptyAndFullPictures) {
  const std::vector<std::uint32_t> blank = picture({"....", "...."}, 4);
  EXPECT_TRUE(ShapeRegion::opaqueRuns(blank.data(), 4, 2, 4).empty());
  const std::vector<std::uint32_t> full = picture({"####", "####"}, 4);
  EXPECT_EQ(ShapeRegion::opaqueRuns(full.data(), 4, 2, 4),
            (std::vector<Rect>{{0, 0, 4, 1}, {0, 1, 4, 1}}));
}

}  // namespace
}  // namespace r50::desktop

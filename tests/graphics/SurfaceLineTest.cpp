#include <gtest/gtest.h>

#include "graphics/Surface.h"
#include "tests/graphics/PixelGrid.h"

namespace r50 {
namespace {

using test::gridOf;
using test::rows;
using test::testSurface;

TEST(SurfaceLineTest, TieRulePlotsTheSamePixelsBothWays) {
  const std::string expected = rows({"F....", ".FF..", "...FF"});
  auto forward = testSurface(5, 3);
  forward->line(0, 0, 4, 2, LinePlain, false);
  EXPECT_EQ(gridOf(*forward), expected);
  auto backward = testSurface(5, 3);
  backward->line(4, 2, 0, 0, LinePlain, false);
  EXPECT_EQ(gridOf(*backward), expected);
  // The same on the steep axis.
  auto steep = testSurface(3, 5);
  steep->line(2, 4, 0, 0, LinePlain, false);
  auto steepForward = testSurface(3, 5);
  steepForward->line(0, 0, 2, 4, LinePlain, false);
  EXPECT_EQ(gridOf(*steep), gridOf(*steepForward));
  EXPECT_EQ(gridOf(*steep), rows({"F..", ".F.", ".F.", "..F", "..F"}));
}

struct StyleCase {
  const char* name;
  int x1, y1, x2, y2, style;
  bool clip;
  std::vector<std::string> expected;
};

TEST(SurfaceLineTest, FiveStyles) {
  const StyleCase cases[] = {
      {"plain", 1, 1, 6, 3, LinePlain, false,
       {"........", ".FF.....", "...FF...", ".....FF.", "........", "........"}},
      {"double", 1, 1, 6, 3, LineDouble, false,
       {"........", ".FF.....", ".FFFF...", "...FFFF.", ".....FF.", "........"}},
      {"triple", 1, 1, 6, 3, LineTriple, false,
       {".FF.....", ".FFFF...", ".FFFFFF.", "...FFFF.", ".....FF.", "........"}},
      {"double steep", 2, 0, 3, 3, LineDouble, false,
       {"..FF....", "..FF....", "...FF...", "...FF...", "........", "........"}},
      {"fill right", 1, 1, 6, 3, LineFillRight, false,
       {"........", ".FFFFFFF", "...FFFFF", ".....FFF", "........", "........"}},
      {"fill left", 1, 1, 6, 3, LineFillLeft, false,
       {"........", "FFF.....", "FFFFF...", "FFFFFFF.", "........", "........"}},
      // Drawn upward, the fill sides exchange.
      {"fill right drawn upward", 6, 3, 1, 1, LineFillRight, false,
       {"........", "FFF.....", "FFFFF...", "FFFFFFF.", "........", "........"}},
      // With clipping, the rows above and below the line fill too (up to the clip's last row).
      {"fill right clipped", 1, 1, 6, 3, LineFillRight, true,
       {".FFFFFFF", ".FFFFFFF", "...FFFFF", ".....FFF", "......FF", "........"}},
      {"style past the end draws plain", 1, 1, 6, 3, 9, false,
       {"........", ".FF.....", "...FF...", ".....FF.", "........", "........"}},
  };
  for (const StyleCase& c : cases) {
    auto s = testSurface(8, 6);
    s->line(c.x1, c.y1, c.x2, c.y2, c.style, c.clip);
    EXPECT_EQ(gridOf(*s), rows(c.expected)) << c.name;
  }
}

TEST(SurfaceLineTest, ThickStylesKeepTheirNeighboursInsideTheClip) {
  auto s = testSurface(6, 4);
  s->setClip(0, 1, 5, 2);
  s->line(0, 1, 2, 1, LineTriple, false);  // the row above is outside the clip
  s->line(3, 2, 5, 2, LineDouble, false);  // the row below is outside the clip
  EXPECT_EQ(gridOf(*s), rows({"......", "FFF...", "FFFFFF", "......"}));
}

TEST(SurfaceLineTest, SegmentClipping) {
  auto s = testSurface(10, 6);
  s->setClip(2, 1, 7, 4);
  s->line(0, 0, 9, 5, LinePlain, true);
  EXPECT_EQ(gridOf(*s), rows({"..........", "..........", "..FF......", "....FF....", "......FF..",
                              ".........."}));

  // A line exactly on the clip's left column is not drawn; one column further in it is.
  auto edge = testSurface(6, 4);
  edge->setClip(1, 0, 4, 3);
  edge->line(1, 0, 1, 3, LinePlain, true);
  EXPECT_EQ(gridOf(*edge), rows({"......", "......", "......", "......"}));
  edge->line(2, 0, 2, 3, LinePlain, true);
  EXPECT_EQ(gridOf(*edge), rows({"..F...", "..F...", "..F...", "..F..."}));

  // Wholly outside, and a segment that leaves the clip past a corner.
  auto outside = testSurface(6, 6);
  outside->setClip(2, 2, 5, 5);
  outside->line(0, 0, 5, 1, LinePlain, true);
  outside->line(0, 5, 1, 0, LinePlain, true);
  EXPECT_EQ(gridOf(*outside), rows({"......", "......", "......", "......", "......", "......"}));
}

// Lines with clipping on, between random ends far outside the Surface, never write outside the
// clip rectangle.
TEST(SurfaceLineTest, ClippedLinesStayInsideTheClip) {
  std::uint32_t seed = 12345;
  auto next = [&](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range)) - range / 2;
  };
  for (int i = 0; i < 2000; ++i) {
    auto s = testSurface(24, 20);
    s->setClip(4, 3, 18, 15);
    const int style = i % 5;
    s->line(next(80) + 12, next(80) + 10, next(80) + 12, next(80) + 10, style, true);
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 24; ++x) {
        if (x >= 4 && x <= 18 && y >= 3 && y <= 15) continue;
        ASSERT_EQ(s->pixel(x, y), 0) << "line " << i << " style " << style << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace r50

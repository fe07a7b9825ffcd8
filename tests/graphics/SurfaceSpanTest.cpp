#include <gtest/gtest.h>

#include "graphics/Surface.h"
#include "tests/graphics/PixelGrid.h"

namespace r50 {
namespace {

using test::gridOf;
using test::rows;
using test::testSurface;

struct SpanCase {
  const char* name;
  int a, b;  // x1, x2 of hLine (or y1, y2 of vLine)
  const char* expected;
};

TEST(SurfaceSpanTest, HorizontalSpansWriteSingleNibblesAndWholeBytes) {
  const SpanCase cases[] = {
      {"odd to even", 1, 6, ".FFFFFF."},
      {"even to odd", 0, 7, "FFFFFFFF"},
      {"odd to odd", 3, 5, "...FFF.."},
      {"one odd pixel", 5, 5, ".....F.."},
      {"one even pixel", 2, 2, "..F....."},
      {"reversed", 6, 1, "........"},
  };
  for (const SpanCase& c : cases) {
    auto s = testSurface(8, 1);
    s->hLine(c.a, 0, c.b);
    EXPECT_EQ(gridOf(*s), c.expected) << c.name;
  }
}

TEST(SurfaceSpanTest, VerticalSpanAndReversedEnds) {
  auto s = testSurface(3, 4);
  s->vLine(1, 1, 2);
  s->vLine(2, 3, 0);  // reversed: nothing
  EXPECT_EQ(gridOf(*s), rows({"...", ".F.", ".F.", "..."}));
}

TEST(SurfaceSpanTest, ClippedSpansOrderEndsAndStayInTheClip) {
  auto s = testSurface(8, 4);
  s->setClip(2, 1, 5, 2);
  s->hLineClipped(7, 1, 0);   // reversed and wider than the clip
  s->hLineClipped(0, 0, 7);   // row above the clip
  s->vLineClipped(3, 3, 0);   // reversed, taller than the clip
  s->vLineClipped(6, 0, 3);   // column right of the clip
  s->setPixel(1, 2);          // left of the clip
  s->setPixel(5, 2);
  EXPECT_EQ(gridOf(*s), rows({"........", "..FFFF..", "...F.F..", "........"}));
}

TEST(SurfaceSpanTest, SetClipOrdersAndClampsToTheSurface) {
  auto s = testSurface(10, 6);
  s->setClip(8, 9, -3, 2);
  EXPECT_EQ(s->clip(), (Rect{0, 2, 8, 5}));
  s->setClip(20, 1, 12, 3);  // wholly to the right: empty, nothing drawn
  s->hLineClipped(0, 2, 9);
  s->fillRows(0, 0, 9, 5, 3);
  EXPECT_EQ(gridOf(*s), rows({"..........", "..........", "..........", "..........",
                              "..........", ".........."}));
}

TEST(SurfaceSpanTest, FillRowsUsesATemporaryPen) {
  auto s = testSurface(6, 3);
  s->setClip(1, 0, 4, 2);
  s->fillRows(5, 2, 0, 1, 0xC);
  s->hLine(0, 0, 0);
  EXPECT_EQ(gridOf(*s), rows({"F.....", ".CCCC.", ".CCCC."}));
}

TEST(SurfaceSpanTest, DotsAndPatternPixels) {
  auto s = testSurface(6, 4);
  s->setClip(0, 0, 4, 3);
  s->dot(0, 0);
  s->dot(4, 2);  // half of it is outside the clip
  // A 2 x 2 pattern whose code-1 pixel leaves the Surface as it was.
  auto pattern = PixelMap::makeShared(2, 2);
  pattern->setPixel(0, 0, 7);
  pattern->setPixel(1, 0, 1);
  pattern->setPixel(0, 1, 2);
  pattern->setPixel(1, 1, 9);
  s->state().pattern = pattern;
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 6; ++x) s->patternPixel(x, y);
  }
  EXPECT_EQ(gridOf(*s), rows({"7F7.7.", "29292.", "....F.", "....F."}));
}

}  // namespace
}  // namespace r50

/*
 * Checks circles in each style and triangles, filled, outlined and turned, against expected grids
 * of 7 x 7 or smaller Surfaces from testSurface. In these grids F is the pen and 5 is the fill.
 * Every case draws onto a fresh Surface.
 */
#include <gtest/gtest.h>

#include "graphics/Surface.h"
#include "tests/graphics/PixelGrid.h"

namespace r50 {
namespace {

using test::gridOf;
using test::rows;
using test::testSurface;

struct CircleCase {
  const char* name;
  int cx, cy, r, style;
  std::vector<std::string> expected;
};

TEST(SurfaceCircleTest, FiveStyles) {
  // Circles at centre (3, 3) with radius 2 span columns and rows 1 to 5; a negative radius with
  // the outside style draws nothing at all.
  const CircleCase cases[] = {
      {"radius 0 plots the centre once", 3, 3, 0, CircleOutline,
       {".......", ".......", ".......", "...F...", ".......", ".......", "......."}},
      {"radius 0 disc", 3, 3, 0, CircleDisc,
       {".......", ".......", ".......", "...5...", ".......", ".......", "......."}},
      {"negative radius", 3, 3, -1, CircleOutside,
       {".......", ".......", ".......", ".......", ".......", ".......", "......."}},
      {"outline", 3, 3, 2, CircleOutline,
       {".......", "..FFF..", ".F...F.", ".F...F.", ".F...F.", "..FFF..", "......."}},
      {"double outline", 3, 3, 2, CircleDoubleOutline,
       {".......", "..FFF..", ".FFFFF.", ".FF.FF.", ".FFFFF.", "..FFF..", "......."}},
      {"disc", 3, 3, 2, CircleDisc,
       {".......", "..555..", ".55555.", ".55555.", ".55555.", "..555..", "......."}},
      {"outlined disc", 3, 3, 2, CircleOutlinedDisc,
       {".......", "..FFF..", ".F555F.", ".F555F.", ".F555F.", "..FFF..", "......."}},
      // Everything outside in the fill, except the clip's last row.
      {"outside", 3, 3, 2, CircleOutside,
       {"5555555", "55FFF55", "5F...F5", "5F...F5", "5F...F5", "55FFF55", "......."}},
      {"outside, circle off the clip", 20, 20, 2, CircleOutside,
       {"5555555", "5555555", "5555555", "5555555", "5555555", "5555555", "......."}},
      {"unknown style draws the outline", 3, 3, 2, 7,
       {".......", "..FFF..", ".F...F.", ".F...F.", ".F...F.", "..FFF..", "......."}},
      {"clipped by the Surface", 0, 0, 2, CircleOutlinedDisc,
       {"55F....", "55F....", "FF.....", ".......", ".......", ".......", "......."}},
  };
  for (const CircleCase& c : cases) {
    auto s = testSurface(7, 7);
    s->circle(c.cx, c.cy, c.r, c.style);
    EXPECT_EQ(gridOf(*s), rows(c.expected)) << c.name;
  }
}

TEST(SurfaceTriangleTest, FilledOutlinedAndTurned) {
  auto filled = testSurface(6, 6);
  const Point corner[3] = {{0, 0}, {4, 0}, {0, 4}};
  // Style 1 fills the triangle with the fill 5; style 0 draws only its outline in the pen.
  filled->triangle(corner, 1, 0, {}, 0);
  EXPECT_EQ(gridOf(*filled), rows({"55555.", "5555..", "555...", "55....", "5.....", "......"}));

  auto outlined = testSurface(7, 7);
  const Point inner[3] = {{1, 1}, {5, 1}, {1, 5}};
  outlined->triangle(inner, 0, 0, {}, 0);
  EXPECT_EQ(gridOf(*outlined),
            rows({".......", ".FFFFF.", ".F..F..", ".F.F...", ".FF....", ".F.....", "......."}));

  // Turned by 90 degrees at scale 1 about the origin (3, 3): (x, y) becomes (3 - y, 3 + x).
  auto turned = testSurface(7, 7);
  const Point arrow[3] = {{2, 0}, {0, 0}, {0, 2}};
  // The corners map to (3, 5), (3, 3) and (1, 3), giving a filled triangle with a full row 3 from
  // column 1 to 3.
  turned->triangle(arrow, 1, 90, {3, 3}, 1);
  EXPECT_EQ(gridOf(*turned),
            rows({".......", ".......", ".......", ".555...", "..55...", "...5...", "......."}));

  // With scale 0 the origin is ignored.
  auto unscaled = testSurface(4, 3);
  const Point flat[3] = {{0, 1}, {3, 1}, {1, 1}};
  // All three corners lie on row 1, so the fill is one span from column 0 to 3; the 45-degree
  // angle has no effect either, since the span is drawn unturned.
  unscaled->triangle(flat, 2, 45, {50, 50}, 0);
  EXPECT_EQ(gridOf(*unscaled), rows({"....", "5555", "...."}));
}

}  // namespace
}  // namespace r50

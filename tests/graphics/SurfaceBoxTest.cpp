#include <gtest/gtest.h>

#include "graphics/Surface.h"
#include "tests/graphics/PixelGrid.h"

namespace r50 {
namespace {

using test::gridOf;
using test::rows;

// Every slot a box uses gets a value of its own, printed as its slot number (11 'B', 13 'D').
SharedHandle<Surface> boxSurface(int width, int height) {
  auto s = Surface::make(width, height);
  s->setColour(SlotPen, 15);
  for (int slot : {5, 6, 7, 8, 9, 11, 13}) s->setColour(slot, static_cast<std::uint8_t>(slot));
  return s;
}

struct BoxCase {
  const char* name;
  int style;
  std::vector<std::string> expected;  // box drawn over the whole 8 x 6 Surface
};

TEST(SurfaceBoxTest, StylesOverAWholeSurface) {
  const BoxCase cases[] = {
      {"fill", BoxFill, {"55555555", "55555555", "55555555", "55555555", "55555555", "55555555"}},
      {"alternate fill", BoxFillAlternate,
       {"BBBBBBBB", "BBBBBBBB", "BBBBBBBB", "BBBBBBBB", "BBBBBBBB", "BBBBBBBB"}},
      {"unlisted style fills", 40,
       {"55555555", "55555555", "55555555", "55555555", "55555555", "55555555"}},
      {"raised", BoxRaised, {"99999996", "97777786", "97555586", "97555586", "98888886", "66666666"}},
      {"raised, second fill", BoxRaisedAlternate2,
       {"99999996", "97777786", "97DDDD86", "97DDDD86", "98888886", "66666666"}},
      {"raised, empty", BoxRaisedEmpty,
       {"99999996", "97777786", "97....86", "97....86", "98888886", "66666666"}},
      {"sunken", BoxSunken, {"88888889", "86666679", "86555579", "86555579", "87777779", "99999999"}},
      {"sunken, empty", BoxSunkenEmpty,
       {"88888889", "86666679", "86....79", "86....79", "87777779", "99999999"}},
      {"etched", BoxEtched, {"8888888.", "87777787", "87....87", "87....87", "88888887", ".7777777"}},
      {"frame", BoxFrame, {"FFFFFFFF", "F......F", "F......F", "F......F", "F......F", "FFFFFFFF"}},
      {"thin raised", BoxThinRaised,
       {"77777776", "75555556", "75555556", "75555556", "75555556", "66666666"}},
      {"thin raised, alternate fill", BoxThinRaisedAlternate,
       {"77777776", "7BBBBBB6", "7BBBBBB6", "7BBBBBB6", "7BBBBBB6", "66666666"}},
      {"thin sunken", BoxThinSunken,
       {"88888887", "85555557", "85555557", "85555557", "85555557", "77777777"}},
      {"framed fill", BoxFramedFill,
       {"FFFFFFFF", "F555555F", "F555555F", "F555555F", "F555555F", "FFFFFFFF"}},
      {"horizontal split", BoxSplitHorizontal,
       {".888888.", "88888888", "86666668", "79999997", "77777777", ".777777."}},
      {"vertical split", BoxSplitVertical,
       {".88777.", "8869777", "8869777", "8869777", "8869777", ".88777."}},
      {"double frame", BoxDoubleFrame,
       {"77777777", "76666667", "76555567", "76555567", "76666667", "77777777"}},
      {"double bevel needs more than 9 rows", BoxDoubleBevel,
       {"........", "........", "........", "........", "........", "........"}},
      {"none", BoxNone, {"........", "........", "........", "........", "........", "........"}},
  };
  for (const BoxCase& c : cases) {
    const int width = static_cast<int>(c.expected[0].size());
    auto s = boxSurface(width, 6);
    s->box(0, 0, width - 1, 5, c.style);
    EXPECT_EQ(gridOf(*s), rows(c.expected)) << c.name;
  }
}

TEST(SurfaceBoxTest, SmallBoxes) {
  // A bevel needs more than 3 rows; a frame of one row is its top and bottom row at once.
  auto s = boxSurface(8, 4);
  s->box(0, 0, 7, 2, BoxRaised);
  s->box(0, 0, 7, 2, BoxSunken);
  s->box(0, 0, 7, 2, BoxEtched);
  s->box(0, 0, 7, 0, BoxThinRaised);
  s->box(1, 3, 6, 3, BoxFrame);
  EXPECT_EQ(gridOf(*s), rows({"........", "........", "........", ".FFFFFF."}));

  auto bevel = boxSurface(12, 12);
  bevel->box(0, 0, 11, 11, BoxDoubleBevel);
  EXPECT_EQ(gridOf(*bevel), rows({"999999999999", "977777777779", "975555555579", "975888888579",
                                  "975866668579", "975865568579", "975865568579", "975866668579",
                                  "975888888579", "975555555579", "977777777779", "999999999999"}));
}

// The pattern is copied with its codes, as a stored image is: 1 leaves the Surface alone, 2 is
// the first colour (the pen, 'F' here), 3 the second (the fill, '5'); other values as they are.
TEST(SurfaceBoxTest, PatternTilesTheBoxWithItsCodes) {
  auto s = boxSurface(6, 3);
  s->box(0, 0, 5, 2, BoxPattern);  // no pattern: nothing
  EXPECT_EQ(gridOf(*s), rows({"......", "......", "......"}));
  auto pattern = PixelMap::makeShared(4, 2);
  const std::uint8_t codes[2][4] = {{0xA, 1, 2, 3}, {1, 0xC, 3, 2}};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) pattern->setPixel(x, y, codes[y][x]);
  }
  s->state().pattern = pattern;
  s->box(1, 0, 4, 2, BoxPattern);
  EXPECT_EQ(gridOf(*s), rows({"..F5A.", ".C5F..", "..F5A."}));

  // A first or second colour of 1 leaves those pixels out too.
  auto out = boxSurface(6, 3);
  out->state().pattern = pattern;
  out->setColour(SlotPen, 1);
  out->setColour(SlotFill, 1);
  out->box(0, 0, 3, 1, BoxPattern);
  EXPECT_EQ(gridOf(*out), rows({"A.....", ".C....", "......"}));
}

// Whatever the style, a box writes only inside both its rectangle and the clip rectangle, and
// leaves the drawing state as it found it.
TEST(SurfaceBoxTest, EveryStyleStaysInsideItsBoxAndTheClip) {
  for (int style = -1; style <= kBoxStyles + 1; ++style) {
    for (int variant = 0; variant < 2; ++variant) {
      auto s = boxSurface(24, 20);
      s->setClip(3, 3, 20, 16);
      const GraphicsState before = s->state();
      const Rect box = variant == 0 ? Rect{1, 2, 22, 17} : Rect{5, 6, 17, 15};
      s->box(box.x1, box.y1, box.x2, box.y2, style);
      for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 24; ++x) {
          const bool inside = x >= 3 && x <= 20 && y >= 3 && y <= 16 && x >= box.x1 && x <= box.x2 &&
                              y >= box.y1 && y <= box.y2;
          if (!inside) {
            ASSERT_EQ(s->pixel(x, y), 0) << "style " << style << " at " << x << "," << y;
          }
        }
      }
      EXPECT_EQ(s->clip(), before.clip);
      EXPECT_TRUE(std::equal(std::begin(before.colours), std::end(before.colours), s->state().colours));
    }
  }
}

}  // namespace
}  // namespace r50

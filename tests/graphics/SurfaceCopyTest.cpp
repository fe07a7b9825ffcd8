/*
 * Checks the Surface copy operations against expected pixels: view copies, image and silhouette
 * copies, byte images through a colour table, angle discs, wrapping ring copies, scrolls and row
 * stretching. The two randomised tests build their expected result pixel by pixel from the Surface
 * before the copy, then compare it with what the copy produced. The remaining tests draw small
 * fixed cases onto Surfaces from testSurface and compare them as character grids. Hex digits in
 * these grids stand for pixel values, and "." stands for 0.
 */
#include <gtest/gtest.h>

#include "graphics/NibbleCopy.h"
#include "graphics/Surface.h"
#include "tests/graphics/PixelGrid.h"

namespace r50 {
namespace {

using test::fillFromGrid;
using test::gridOf;
using test::rows;
using test::testSurface;

// Small linear congruential generator; the multiply-add wraps modulo 2^32 because state is
// unsigned 32-bit, and next drops the low 8 bits before reducing to 0..range-1, so range must be
// positive.
struct Lcg {
  std::uint32_t state;
  int next(int range) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(range));
  }
};

// copyView against a pixel-by-pixel reading of what it must do, over every alignment of source
// and destination, odd widths, clip rectangles, windows partly outside the source, and both
// the plain and the code-translating copy.
TEST(SurfaceCopyTest, CopyViewMatchesPixelByPixelCopy) {
  // A fixed seed makes every run draw the same 3000 cases, so the case number in a failure message
  // reproduces it.
  Lcg random{7};
  auto source = Surface::make(9, 7);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 9; ++x) {
      PixelMap pixels = source->pixels();
      pixels.setPixel(x, y, static_cast<std::uint8_t>(random.next(16)));
    }
  }
  for (int i = 0; i < 3000; ++i) {
    auto s = Surface::make(13, 9);
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 13; ++x) {
        PixelMap pixels = s->pixels();
        pixels.setPixel(x, y, static_cast<std::uint8_t>(random.next(16)));
      }
    }
    const std::uint8_t pen = static_cast<std::uint8_t>(random.next(16));
    const std::uint8_t fill = static_cast<std::uint8_t>(random.next(16));
    s->setColour(SlotPen, pen);
    s->setColour(SlotFill, fill);
    // Random clip rectangles, all starting inside the 13 x 9 Surface; ends may reach past it.
    s->setClip(random.next(6), random.next(4), 6 + random.next(8), 4 + random.next(6));
    // The reference reads the clip back rather than reusing the setClip arguments, so it follows
    // whatever rectangle setClip settled on.
    const Rect clip = s->clip();
    // x and y start up to 2 pixels off the Surface, w and h can be 0 (an empty window), and sx and
    // sy reach 3 pixels before and past the 9 x 7 source.
    const int x = random.next(15) - 2, y = random.next(11) - 2;
    const int w = random.next(12), h = random.next(8);
    const int sx = random.next(13) - 3, sy = random.next(11) - 3;
    const bool translate = random.next(2) == 1;
    std::vector<std::uint8_t> expected(13 * 9);
    for (int py = 0; py < 9; ++py) {
      for (int px = 0; px < 13; ++px) {
        std::uint8_t v = s->pixel(px, py);
        // The window is half-open (x + w is outside), while the clip's x2 and y2 are inclusive.
        const bool inWindow = px >= x && px < x + w && py >= y && py < y + h;
        const bool inClip = px >= clip.x1 && px <= clip.x2 && py >= clip.y1 && py <= clip.y2;
        if (inWindow && inClip) {
          // Maps a destination pixel back into the source, e.g. px = 5, x = 3, sx = -1 gives qx =
          // 1.
          const int qx = px - x + sx, qy = py - y + sy;
          // Window pixels whose source point lies off the source take the fill colour, not the old
          // pixel.
          if (qx < 0 || qx >= 9 || qy < 0 || qy >= 7) {
            v = fill;
          } else {
            const std::uint8_t c = source->pixel(qx, qy);
            // Translation rules: code 1 keeps the destination pixel, code 2 becomes the pen and
            // code 3 the fill unless that colour is itself 1 (then the pixel is kept), and any
            // other code is copied as is.
            if (!translate) {
              v = c;
            } else if (c == 2) {
              v = pen == 1 ? v : pen;
            } else if (c == 3) {
              v = fill == 1 ? v : fill;
            } else if (c != 1) {
              v = c;
            }
          }
        }
        // The whole expected image is built before copyView runs, because the copy overwrites s in
        // place.
        expected[static_cast<std::size_t>(py * 13 + px)] = v;
      }
    }
    s->copyView(x, y, w, h, *source, sx, sy, translate);
    for (int py = 0; py < 9; ++py) {
      for (int px = 0; px < 13; ++px) {
        ASSERT_EQ(s->pixel(px, py), expected[static_cast<std::size_t>(py * 13 + px)])
            << "case " << i << " at " << px << "," << py << " window " << x << "," << y << " " << w
            << "x" << h << " from " << sx << "," << sy << (translate ? " translated" : "");
      }
    }
  }
}

// Wide rows take the copy's whole-vector path; every alignment, both copies, and moves along
// the same row (the overlapping case of scroll) against a pixel-by-pixel reading.
TEST(SurfaceCopyTest, WideRowsAtEveryAlignment) {
  Lcg random{99};
  auto source = Surface::make(150, 2);
  for (int x = 0; x < 150; ++x) {
    PixelMap pixels = source->pixels();
    pixels.setPixel(x, 0, static_cast<std::uint8_t>(random.next(16)));
    pixels.setPixel(x, 1, static_cast<std::uint8_t>(random.next(16)));
  }
  for (int sx = 0; sx < 4; ++sx) {
    for (int x = 0; x < 4; ++x) {
      for (bool translate : {false, true}) {
        // A fresh Surface per case, so every pixel left by code 1 reads 0.
        auto s = testSurface(150, 2);
        s->copyView(x, 0, 140, 2, *source, sx, 0, translate);
        for (int y = 0; y < 2; ++y) {
          for (int px = x; px < x + 140; ++px) {
            std::uint8_t c = source->pixel(px - x + sx, y);
            // From the pixels below, testSurface's Surface starts at 0 with pen 15 and fill 5, so
            // code 1 gives 0, 2 gives 15 and 3 gives 5.
            if (translate) c = c == 1 ? 0 : c == 2 ? 15 : c == 3 ? 5 : c;
            ASSERT_EQ(s->pixel(px, y), c) << sx << " " << x << " " << translate << " at " << px;
          }
        }
      }
    }
  }
  for (int dx : {-1, -2, -3, 1, 2, 3}) {
    auto s = testSurface(150, 2);
    // Fill 0 so the columns a move uncovers read 0, matching the reference below.
    s->setColour(SlotFill, 0);
    s->copyView(0, 0, 150, 2, *source, 0, 0, false);
    // Only row 0 moves, by dx across the full width; row 1 is untouched.
    s->scroll(0, 0, 150, 1, dx, 0);
    for (int px = 0; px < 150; ++px) {
      // Each pixel comes from dx columns back, e.g. dx = 2: px 5 reads source column 3, and px 1
      // (from -1) reads the fill 0.
      const int from = px - dx;
      const std::uint8_t expected = from >= 0 && from < 150 ? source->pixel(from, 0) : 0;
      ASSERT_EQ(s->pixel(px, 0), expected) << "move " << dx << " at " << px;
    }
  }
}

TEST(SurfaceCopyTest, ImageCodesTakeTheCopysColours) {
  auto image = Surface::make(4, 2);
  fillFromGrid(*image, {"1234", "5321"});
  struct Case {
    const char* name;
    std::uint8_t first, second;
    std::vector<std::string> expected;
  };
  // Image at (1, 0): code 1 leaves "." untouched, code 2 takes the first colour, code 3 the
  // second, and codes 4 and 5 are copied as they are.
  const Case cases[] = {
      {"two colours", 0xA, 0xB, {"..AB4.", ".5BA..", "......"}},
      {"first colour 1 leaves code 2 out", 1, 0xB, {"...B4.", ".5B...", "......"}},
      {"second colour 1 leaves code 3 out", 0xA, 1, {"..A.4.", ".5.A..", "......"}},
  };
  for (const Case& c : cases) {
    auto s = testSurface(6, 3);
    s->copyImage(1, 0, image->pixels(), c.first, c.second);
    EXPECT_EQ(gridOf(*s), rows(c.expected)) << c.name;
  }
  // The silhouette is every pixel but code 1.
  auto s = testSurface(6, 3);
  // Placed at (2, 1): image row "1234" blackens columns 3 to 5 of row 1, and "5321" blackens
  // columns 2 to 4 of row 2, leaving column 5, under its 1, alone.
  s->copySilhouette(2, 1, image->pixels(), 0xE);
  EXPECT_EQ(gridOf(*s), rows({"......", "...EEE", "..EEE."}));
}

TEST(SurfaceCopyTest, ByteImagesGoThroughThePixelMap) {
  std::uint8_t table[256] = {};
  table[7] = 11;
  table[8] = 4;
  table[15] = 15;
  table[16 + 3] = 3;
  table[254] = 2;
  table[255] = 1;
  const std::uint8_t bytes[] = {16 + 3, 255, 254, 7, 8, 15};
  auto opaque = testSurface(4, 2);
  // Opaque: each byte's table entry is written as is, e.g. 19 gives 3, 255 gives 1 and 254 gives 2
  // in the first row.
  opaque->drawByteImage(0, 0, 3, 2, bytes, table, false);
  EXPECT_EQ(gridOf(*opaque), rows({"312.", "B4F."}));
  auto transparent = testSurface(4, 2);
  transparent->setClip(0, 0, 1, 1);
  transparent->drawByteImage(0, 0, 3, 2, bytes, table, true);  // 255 skipped, 254 the pen
  EXPECT_EQ(gridOf(*transparent), rows({"3...", "B4.."}));
  auto pen = testSurface(4, 2);
  // Drawn from column 1 without a clip: 255 leaves column 2 untouched and 254 paints the pen F at
  // column 3 of row 0.
  pen->drawByteImage(1, 0, 3, 2, bytes, table, true);
  EXPECT_EQ(gridOf(*pen), rows({".3.F", ".B4F"}));
}

TEST(SurfaceCopyTest, AngleDiscColoursFollowTheAngle) {
  // Entry v of the colour table is ColourIndex 16 + v % 16, which the pixel map makes v % 16.
  std::uint8_t table[256] = {};
  for (int g = 0; g < 16; ++g) table[16 + g] = static_cast<std::uint8_t>(g);
  ColourIndex colours[21];
  // v and v + 16 give the same ColourIndex, so entries 0 and 16 both come out as pixel 0, the
  // blank value.
  for (int v = 0; v <= 20; ++v) colours[v] = static_cast<ColourIndex>(16 + v % 16);
  const std::uint8_t disc[] = {5, 255, 3, 4};
  auto s = testSurface(5, 4);
  s->drawAngleDisc(2, 2, disc, 2, colours, 20, table);
  EXPECT_EQ(gridOf(*s), rows({"..F..", "..14.", ".ED6.", "..F.."}));

  // Leading empty bytes carry over: the second row starts past its first byte.
  const std::uint8_t carried[] = {255, 7, 3, 255};
  auto c = testSurface(5, 4);
  c->drawAngleDisc(2, 2, carried, 2, colours, 20, table);
  EXPECT_EQ(gridOf(*c), rows({".D.7.", ".....", ".....", ".1.3."}));
}

TEST(SurfaceCopyTest, RingCopiesWrapAroundTheEdges) {
  auto source = Surface::make(4, 4);
  fillFromGrid(*source, {"1234", "5678", "9ABC", "DEF1"});
  auto ring = testSurface(4, 4);
  // A 2 x 3 block from source (1, 3) wraps to source rows 3, 0, 1 and lands on destination columns
  // 3, 0 and rows 2, 3, 0; source row 3's "EF" becomes row 2's "F..E".
  ring->copyFrom(3, 2, 2, 3, *source, 1, 3, 0);
  EXPECT_EQ(gridOf(*ring), rows({"7..6", "....", "F..E", "3..2"}));

  // Every second source row.
  auto halved = testSurface(4, 4);
  // With the last argument 1, the two destination rows read source rows 1 and 3.
  halved->copyFrom(0, 0, 2, 2, *source, 0, 1, 1);
  EXPECT_EQ(gridOf(*halved), rows({"56..", "DE..", "....", "...."}));

  // Negative points wrap too; a width or height below 1 copies nothing.
  auto negative = testSurface(4, 4);
  // Source (-4, -1) wraps to (0, 3), which holds D, and destination (-1, -4) wraps to (3, 0).
  negative->copyFrom(-1, -4, 1, 1, *source, -4, -1, 0);
  negative->copyFrom(0, 0, 0, 3, *source, 0, 0, 0);
  EXPECT_EQ(gridOf(*negative), rows({"...D", "....", "....", "...."}));

  auto image = Surface::make(3, 2);
  fillFromGrid(*image, {"234", "156"});
  auto wrapped = testSurface(4, 4);
  // Columns -1, 0, 1 wrap to 3, 0, 1 and rows 3, 4 to 3, 0: image row "234" gives B4.A on row 3
  // and "156" gives 56 on row 0.
  wrapped->copyImageWrapped(-1, 3, image->pixels(), 0xA, 0xB);
  EXPECT_EQ(gridOf(*wrapped), rows({"56..", "....", "....", "B4.A"}));
}

TEST(SurfaceCopyTest, ScrollMovesTheRegionAndFillsTheGap) {
  auto down = testSurface(6, 4);
  down->setColour(SlotFill, 0);
  fillFromGrid(*down, {"123456", "789ABC", "DEF123", "456789"});
  // Columns 1 to 4 move one right and one down; column 1 and row 0 are filled with 0, pixels
  // pushed past the region are dropped, and columns 0 and 5 stay as they were.
  down->scroll(1, 0, 4, 4, 1, 1);
  EXPECT_EQ(gridOf(*down), rows({"1....6", "7.234C", "D.89A3", "4.EF19"}));

  auto up = testSurface(6, 4);
  up->setColour(SlotFill, 0);
  fillFromGrid(*up, {"123456", "789ABC", "DEF123", "456789"});
  // Moving two left and one up: row 0 takes A and B from row 1's columns 3 and 4, and columns 3
  // and 4 plus the bottom row are filled.
  up->scroll(1, 0, 4, 4, -2, -1);
  EXPECT_EQ(gridOf(*up), rows({"1AB..6", "712..C", "D78..3", "4....9"}));

  // A region reaching past the Surface is cut to it; a move along the row alone overlaps.
  auto along = testSurface(6, 2);
  along->setColour(SlotFill, 0);
  fillFromGrid(*along, {"123456", "789ABC"});
  // The region is cut to columns 0 to 5 and row 1, so only "789ABC" moves, three to the right.
  along->scroll(-3, 1, 20, 5, 3, 0);
  EXPECT_EQ(gridOf(*along), rows({"123456", "...789"}));
}

TEST(SurfaceCopyTest, StretchRowsBothWays) {
  // Reads column 0 top to bottom as hex digits; pixel values must stay below 16 to index the
  // string.
  auto bandOf = [](const Surface& s) {
    std::string out;
    for (int y = 0; y < s.height(); ++y) out += "0123456789ABCDEF"[s.pixel(0, y)];
    return out;
  };
  auto make = [] {
    auto s = testSurface(2, 10);
    // Fill C marks the rows that shrinking leaves without a source.
    s->setColour(SlotFill, 0xC);
    PixelMap pixels = s->pixels();
    for (int y = 0; y < 10; ++y) {
      pixels.setPixel(0, y, static_cast<std::uint8_t>(y));
      pixels.setPixel(1, y, static_cast<std::uint8_t>(y));
    }
    return s;
  };
  struct Case {
    int y1, y2, a, b;
    const char* expected;
  };
  const Case cases[] = {
      {0, 9, 1, 2, "0011223344"},  // enlarge: rows 0..4 doubled
      {0, 9, 2, 1, "02468CCCCC"},  // shrink: every second row, the rest filled
      {2, 7, 2, 3, "0122344589"},  // enlarge a band in the middle by 3 / 2
      {0, 9, 3, 3, "0123456789"},  // same ratio: nothing
      {0, 9, 0, 2, "0123456789"},  // a ratio of 0 does nothing
  };
  for (const Case& c : cases) {
    auto s = make();
    s->stretchRows(c.y1, c.y2, c.a, c.b);
    EXPECT_EQ(bandOf(*s), c.expected) << c.y1 << ".." << c.y2 << " " << c.a << ":" << c.b;
  }
}

}  // namespace
}  // namespace r50

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "foundation/String.h"
#include "graphics/Canvas.h"
#include "graphics/FontTable.h"
#include "graphics/GraphicsRegistry.h"
#include "graphics/HintBox.h"
#include "graphics/TextPainter.h"
#include "platform/LcdPanel.h"
#include "tests/graphics/PixelGrid.h"

namespace r50 {
namespace {

using test::gridOf;
using test::rows;

constexpr std::uint8_t kBody = 9;
constexpr std::uint8_t kRing = 3;

// A blank Surface with a font, the body colour in slot 1 and the ring colour in slot 2.
SharedHandle<Surface> textSurface(int width, int height, FontId font) {
  SharedHandle<Surface> s = Surface::make(width, height);
  s->state().font = fontOf(font);
  s->setColour(SlotText, kBody);
  s->setColour(SlotHalo, kRing);
  return s;
}

// The leftmost and topmost pixel of a value, or (-1, -1).
Point firstPixel(const Surface& s, std::uint8_t value) {
  Point first{-1, -1};
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      if (s.pixel(x, y) != value) continue;
      if (first.x < 0 || x < first.x) first.x = x;
      if (first.y < 0) first.y = y;
    }
  }
  return first;
}

TEST(TextDraw, GlyphsFollowEachOtherBySpacing) {
  // Font 27: 3 x 5 digits, no halo, spacing 1.
  SharedHandle<Surface> s = textSurface(10, 7, 27);
  TextPainter(*s).drawText(1, 1, String("10"), 0, TextLayoutMain);
  EXPECT_EQ(gridOf(*s), rows({"..........",
                              "..9..999..",
                              ".99..9.9..",
                              "..9..9.9..",
                              "..9..9.9..",
                              ".999.999..",
                              ".........."}));
}

TEST(TextDraw, HaloPassRingsTheBody) {
  // Font 28's "-" is three pixels on the middle row, ringed two pixels wide (round corners).
  SharedHandle<Surface> s = textSurface(9, 5, 28);
  TextPainter(*s).drawText(2, 0, String("-"), TextHalo, TextLayoutMain);
  EXPECT_EQ(gridOf(*s), rows({".33333...",
                              "3333333..",
                              "3399933..",
                              "3333333..",
                              ".33333..."}));

  // Slot 2 at 1 switches the halo off: the body alone.
  SharedHandle<Surface> plain = textSurface(9, 5, 28);
  plain->setColour(SlotHalo, 1);
  TextPainter(*plain).drawText(2, 0, String("-"), TextHalo, TextLayoutMain);
  EXPECT_EQ(gridOf(*plain), rows({".........", ".........", "..999....", ".........", "........."}));

  // Without the flag the ring stays transparent.
  SharedHandle<Surface> bare = textSurface(9, 5, 28);
  TextPainter(*bare).drawText(2, 0, String("-"), 0, TextLayoutMain);
  EXPECT_EQ(gridOf(*bare), gridOf(*plain));
}

TEST(TextDraw, AlignmentFlagsMoveTheBlock) {
  // Font 2: line 11, descent 2, ascent 7; "0" is 4 x 7 at top 2, so the block is 4 x 11.
  struct Case {
    std::uint32_t flags;
    int dxMain, dyMain;
    int dxAlternative, dyAlternative;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0},
      {TextCentreX, -2, 0, -2, 0},
      {TextCentreY, 0, -5, 0, -5},
      {TextRight, -3, 0, -4, 0},
      {TextBottom, 0, -10, 0, -10},
      {TextCapitalsBottom, 0, -8, 0, -8},
      {TextMiddle, 0, -5, 0, -5},
      {TextAboveDescent, 0, -2, 0, -2},
      {TextCentreX | TextCentreY, -2, -5, -2, -5},
  };
  for (const Case& c : cases) {
    for (int layout : {TextLayoutMain, TextLayoutAlternative}) {
      SCOPED_TRACE("flags " + std::to_string(c.flags) + " layout " + std::to_string(layout));
      SharedHandle<Surface> s = textSurface(40, 40, 2);
      TextPainter(*s).drawText(20, 20, String("0"), c.flags, layout);
      const Point expected = layout == TextLayoutMain
                                 ? Point{20 + c.dxMain, 22 + c.dyMain}
                                 : Point{20 + c.dxAlternative, 22 + c.dyAlternative};
      EXPECT_EQ(firstPixel(*s, kBody), expected);
    }
  }
}

TEST(TextDraw, AlternativeLayoutCentresOddWidthsByHalfPixels) {
  // An odd width: the main layout moves left by width / 2 rounded down, the alternative layout
  // by the exact half, and its glyph lands on the pixel to the left.
  SharedHandle<Surface> main = textSurface(40, 20, 27);
  SharedHandle<Surface> alternative = textSurface(40, 20, 27);
  const String text("00");  // 3 + 1 + 3 = 7 pixels
  TextPainter(*main).drawText(20, 5, text, TextCentreX, TextLayoutMain);
  TextPainter(*alternative).drawText(20, 5, text, TextCentreX, TextLayoutAlternative);
  EXPECT_EQ(firstPixel(*main, kBody).x, 17);
  EXPECT_EQ(firstPixel(*alternative, kBody).x, 16);
}

TEST(TextDraw, ColourFlagsChooseTheSlot) {
  struct Case {
    std::uint32_t flags;
    int slot;
  };
  const Case cases[] = {
      {0, SlotText},
      {TextColourSlot, SlotTextAlternate},
      {TextColourSlot | TextColourSecond, SlotTextAlternate2},
      {TextColourSlot | TextShadow, SlotTextAlternate3},
      {TextColourSlot | TextColourSecond | TextShadow, SlotTextAlternate4},
  };
  for (const Case& c : cases) {
    SharedHandle<Surface> s = textSurface(8, 7, 27);
    for (int slot = 1; slot < kColourSlots; ++slot) s->setColour(slot, 0);
    s->setColour(c.slot, 12);
    TextPainter(*s).drawText(1, 1, String("0"), c.flags, TextLayoutMain);
    EXPECT_EQ(s->pixel(1, 1), 12) << "flags " << c.flags;
  }
}

TEST(TextDraw, DropShadowDrawsBehindAndBelowRight) {
  SharedHandle<Surface> s = textSurface(8, 8, 27);
  s->setColour(SlotShadowFront, 14);
  s->setColour(SlotShadow, 4);
  TextPainter(*s).drawText(1, 1, String("0"), TextShadow, TextLayoutMain);
  EXPECT_EQ(gridOf(*s), rows({"........",
                              ".EEE....",
                              ".E4E4...",
                              ".E4E4...",
                              ".E4E4...",
                              ".EEE4...",
                              "..444...",
                              "........"}));
}

TEST(TextDraw, NothingLeavesTheClipRectangle) {
  SharedHandle<Surface> s = textSurface(12, 12, 2);
  s->setClip(3, 3, 8, 8);
  TextPainter painter(*s);
  painter.drawText(0, 0, String("WWW\nWWW"), TextHalo, TextLayoutMain);
  painter.drawText(5, 5, String("WWW"), TextHalo, TextLayoutAlternative);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      if (x < 3 || x > 8 || y < 3 || y > 8) {
        EXPECT_EQ(s->pixel(x, y), 0) << x << "," << y;
      }
    }
  }
  EXPECT_NE(firstPixel(*s, kBody).x, -1);

  // A block wholly outside the clip draws nothing; neither does a Surface without a font.
  SharedHandle<Surface> outside = textSurface(12, 12, 2);
  outside->setClip(0, 0, 3, 3);
  TextPainter(*outside).drawText(6, 6, String("A"), TextHalo, TextLayoutMain);
  SharedHandle<Surface> noFont = textSurface(12, 12, 2);
  noFont->state().font = nullptr;
  TextPainter(*noFont).drawText(1, 1, String("A"), 0, TextLayoutMain);
  EXPECT_EQ(gridOf(*outside), gridOf(*Surface::make(12, 12)));
  EXPECT_EQ(gridOf(*noFont), gridOf(*Surface::make(12, 12)));
}

TEST(TextDraw, SelectedRangeHasItsBackgroundColoursAndGaps) {
  SharedHandle<Surface> s = textSurface(15, 7, 27);
  s->setColour(SlotFillAlternate, 11);
  s->setColour(SlotTextAlternate, 10);
  TextPainter(*s).drawTextSelected(Point{1, 1}, String("000"), 1, 1, 0, 1, 0);
  EXPECT_EQ(gridOf(*s), rows({".....BBBBB.....",
                              ".999.BAAAB.999.",
                              ".9.9.BABAB.9.9.",
                              ".9.9.BABAB.9.9.",
                              ".9.9.BABAB.9.9.",
                              ".999.BAAAB.999.",
                              "..............."}));

  // With TextColourSecond and TextShadow: fill slot 13, selected text slot 15.
  SharedHandle<Surface> second = textSurface(15, 7, 27);
  second->setColour(SlotFillAlternate2, 13);
  second->setColour(SlotTextAlternate4, 15);
  TextPainter(*second).drawTextSelected(Point{1, 1}, String("000"), 1, 1,
                                        TextColourSecond | TextShadow, 0, 1);
  EXPECT_EQ(second->pixel(5, 0), 0);
  EXPECT_EQ(second->pixel(5, 6), 13);
  EXPECT_EQ(second->pixel(6, 1), 15);
}

TEST(TextDraw, RingTextContinuesAcrossTheEdges) {
  SharedHandle<Surface> s = textSurface(6, 5, 27);
  TextPainter(*s).drawTextWrapped(Point{4, 2}, String("0"));
  // The "0" starts at column 4, row 2: its third column is column 0, its last two rows 0 and 1.
  EXPECT_EQ(gridOf(*s), rows({"9...9.",
                              "9...99",
                              "9...99",
                              "9...9.",
                              "9...9."}));
}

// ---- hint box and help balloon ----------------------------------------------------------------

class NullPanel final : public platform::LcdPanel {
 public:
  std::uint8_t* pixelBuffer() override { return frame.data(); }
  void present(const std::uint8_t*) override {}
  void sync() override {}
  void setContrast(std::int16_t) override {}
  void setBrightness(std::int16_t) override {}
  void setBacklight(std::uint8_t) override {}
  std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(kFrameBytes);
};

class HintBoxTest : public ::testing::Test {
 protected:
  Canvas canvasOf(int width, int height) {
    SurfaceHandle surface;
    registry.createSurface(width, height, false, 0, surface);
    return Canvas(surface, &registry);
  }
  // The box of a text: wrapped at 154 pixels in font 11, plus 3 pixels on every side.
  TextSize boxOf(const char* text) {
    const BitmapFont& font = *fontOf(11);
    const TextSize block = measureText(font, wrapText(font, String(text), 154));
    return TextSize{block.width + 6, block.height + 6};
  }

  NullPanel panel;
  GraphicsRegistry registry{&panel};
};

TEST_F(HintBoxTest, HintBoxStaysOnTheSurface) {
  const char* text = "Zoom in";
  const TextSize box = boxOf(text);

  Canvas canvas = canvasOf(320, 320);
  ASSERT_TRUE(drawHintBox(canvas, String(text), Point{160, 40}));
  const int x1 = 160 - (box.width >> 1);
  EXPECT_EQ(canvas.surface()->clip(),
            (Rect{std::int16_t(x1), 40, std::int16_t(x1 + box.width - 1),
                  std::int16_t(40 + box.height - 1)}));
  // The frame in the hint text colour, the inside in the hint fill.
  EXPECT_EQ(canvas.surface()->pixel(x1, 40), registry.pixelOfId(12));
  EXPECT_EQ(canvas.surface()->pixel(x1 + 1, 41), registry.pixelOfId(11));
  // Text slot and fill are put back.
  EXPECT_EQ(canvas.surface()->colour(SlotText), registry.pixelOfId(7));
  EXPECT_EQ(canvas.surface()->colour(SlotFill), registry.pixelOfId(6));

  // Near the left edge the box starts at 0; near the bottom it ends on the last row.
  Canvas left = canvasOf(320, 320);
  ASSERT_TRUE(drawHintBox(left, String(text), Point{10, 300}));
  EXPECT_EQ(left.surface()->clip(),
            (Rect{0, std::int16_t(320 - box.height), std::int16_t(box.width - 1), 319}));

  // A Surface lower than the box: not drawn.
  Canvas low = canvasOf(320, box.height - 1);
  EXPECT_FALSE(drawHintBox(low, String(text), Point{100, 0}));
  // An empty text is done at once; a Canvas without Surface fails.
  EXPECT_TRUE(drawHintBox(low, String(""), Point{100, 0}));
  Canvas none(SurfaceHandle{}, &registry);
  EXPECT_FALSE(drawHintBox(none, String(text), Point{100, 0}));
}

TEST_F(HintBoxTest, HintBoxOfASixtyPixelTextAtTheLeftEdge) {
  // A text exactly 60 pixels wide in font 11, from digits and full stops.
  std::string text;
  for (int digits = 1; digits < 8 && text.empty(); ++digits) {
    for (int stops = 0; stops < 12 && text.empty(); ++stops) {
      const std::string candidate = std::string(digits, '0') + std::string(stops, '.');
      if (measureText(*fontOf(11), String(candidate.c_str())).width == 60) text = candidate;
    }
  }
  ASSERT_FALSE(text.empty());
  Canvas canvas = canvasOf(320, 320);
  ASSERT_TRUE(drawHintBox(canvas, String(text.c_str()), Point{10, 20}));
  EXPECT_EQ(canvas.surface()->clip().x1, 0);
  EXPECT_EQ(canvas.surface()->clip().x2, 65);
}

TEST_F(HintBoxTest, LongHintsWrapToTheBoxWidth) {
  const char* text = "Sets how far below the boat the chart shows the water and the bottom";
  Canvas canvas = canvasOf(320, 320);
  ASSERT_TRUE(drawHintBox(canvas, String(text), Point{160, 0}));
  const Rect clip = canvas.surface()->clip();
  EXPECT_LE(clip.x2 - clip.x1 + 1, 154 + 6);
  EXPECT_EQ(clip.y2 - clip.y1 + 1, boxOf(text).height);
  EXPECT_GT(boxOf(text).height, fontOf(11)->lineHeight() + 6);
}

TEST_F(HintBoxTest, HelpBalloonSitsBesideItsAnchor) {
  const char* text = "Range";
  const TextSize box = boxOf(text);
  const std::int16_t w = static_cast<std::int16_t>(box.width);
  const std::int16_t h = static_cast<std::int16_t>(box.height);

  // Right of the anchor, ending one row above it.
  Canvas canvas = canvasOf(320, 320);
  ASSERT_TRUE(drawHelpBalloon(canvas, String(text), Rect{20, 100, 60, 120}));
  EXPECT_EQ(canvas.surface()->clip(), (Rect{61, std::int16_t(100 - h), std::int16_t(61 + w - 1), 99}));

  // An anchor at the top: below it.
  Canvas top = canvasOf(320, 320);
  ASSERT_TRUE(drawHelpBalloon(top, String(text), Rect{20, 0, 60, 15}));
  EXPECT_EQ(top.surface()->clip(), (Rect{61, 16, std::int16_t(61 + w - 1), std::int16_t(16 + h - 1)}));

  // At the right edge: pushed left onto the Surface.
  Canvas right = canvasOf(320, 320);
  ASSERT_TRUE(drawHelpBalloon(right, String(text), Rect{250, 100, 318, 120}));
  EXPECT_EQ(right.surface()->clip().x2, 319);

  // No room above and none below: not drawn.
  Canvas low = canvasOf(320, 320);
  EXPECT_FALSE(drawHelpBalloon(low, String(text), Rect{20, 5, 60, 315}));
  // Wider than the Surface: not drawn.
  Canvas narrow = canvasOf(w - 1, 200);
  EXPECT_FALSE(drawHelpBalloon(narrow, String(text), Rect{0, 100, 0, 110}));
}

TEST_F(HintBoxTest, RegistryFontQueriesZeroTheirOutputsForBadIds) {
  TextSize size{7, 7};
  EXPECT_EQ(registry.measureText(25, String("A"), size), 1u);
  EXPECT_EQ(size, TextSize{});
  EXPECT_EQ(registry.measureText(2, String("A"), size), 0u);
  EXPECT_EQ(size, measureText(*fontOf(2), String("A")));

  String wrapped("x");
  EXPECT_EQ(registry.wrapText(31, String("a b"), 1, wrapped, size), 1u);
  EXPECT_TRUE(wrapped.isEmpty());
  EXPECT_EQ(registry.wrapText(2, String("a b"), 1, wrapped, size), 0u);
  EXPECT_EQ(size.height, 2 * fontOf(2)->lineAdvance() + fontOf(2)->lineHeight() -
                             fontOf(2)->lineAdvance());

  TextRange range;
  range.x = 5;
  EXPECT_EQ(registry.measureRange(0, String("ab"), 0, 1, range), 1u);
  EXPECT_EQ(range.x, 0);

  FontMetrics metrics{1, 1, 1, 1};
  EXPECT_EQ(registry.fontMetrics(31, metrics), 1u);
  EXPECT_EQ(metrics.lineHeight, 0);
  Canvas canvas = canvasOf(10, 10);
  metrics = FontMetrics{1, 1, 1, 1};
  EXPECT_EQ(canvas.fontMetrics(25, metrics), 1);
  EXPECT_EQ(metrics.ascent, 0);
}

TEST_F(HintBoxTest, CanvasKeepsItsFontForBadIds) {
  Canvas canvas = canvasOf(10, 10);
  canvas.setFont(11);
  EXPECT_EQ(canvas.surface()->state().font, fontOf(11));
  for (FontId bad : {-1, 0, 14, 25, 31}) {
    canvas.setFont(bad);
    EXPECT_EQ(canvas.surface()->state().font, fontOf(11)) << bad;
  }
}

// Random texts of any glyph set and code, line breaks included, in every font and layout: the
// wrapped lines stay within their width unless one character alone is wider, and drawing writes
// only inside the clip rectangle.
TEST(TextDraw, AnyTextInAnyFontStaysInsideItsBounds) {
  std::mt19937 random(7);
  for (FontId id = 0; id < kFontIdCount; ++id) {
    const BitmapFont* font = fontOf(id);
    if (font == nullptr) continue;
    for (int round = 0; round < 20; ++round) {
      String text;
      const int length = static_cast<int>(random() % 40);
      for (int i = 0; i < length; ++i) {
        const std::uint8_t set =
            static_cast<std::uint8_t>(random() % 8 == 0 ? random() % 4 : random() % 2);
        const std::uint8_t code =
            static_cast<std::uint8_t>(random() % 12 == 0 ? 10 : random() % 256);
        text.append(String(TextCell{set, code}));
      }
      const int maxWidth = static_cast<int>(random() % 120);
      const String wrapped = wrapText(*font, text, maxWidth);
      int lineWidth = -font->spacing(), widestCell = 0;
      for (const TextCell cell : wrapped.cells()) {
        if (isLineBreak(cell)) {
          lineWidth = -font->spacing();
          continue;
        }
        lineWidth += font->advance(cell);
        widestCell = std::max<int>(widestCell, font->glyph(cell).width);
        EXPECT_LE(lineWidth, std::max(maxWidth, widestCell)) << "font " << id;
      }

      SharedHandle<Surface> s = textSurface(64, 48, id);
      s->setClip(10, 8, 50, 36);
      const std::uint32_t flags = random() & 0xFFF;
      TextPainter(*s).drawText(static_cast<int>(random() % 80) - 10,
                               static_cast<int>(random() % 70) - 10, text, flags,
                               static_cast<int>(random() % 2));
      TextPainter(*s).drawTextSelected(Point{static_cast<int>(random() % 60), 20}, text,
                                       static_cast<int>(random() % 10),
                                       static_cast<int>(random() % 10), flags, 3, 3);
      for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
          if (x < 10 || x > 50 || y < 8 || y > 36) {
            ASSERT_EQ(s->pixel(x, y), 0) << "font " << id << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace r50

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/String.h"
#include "graphics/TextMeasure.h"

namespace r50 {
namespace {

const BitmapFont& font2() { return *fontOf(2); }

// Width of a one-line text in a font, from its glyph widths.
int widthOf(const BitmapFont& font, const std::string& text) {
  int width = -font.spacing();
  for (unsigned char c : text) width += font.glyph(TextCell::latin(c)).width + font.spacing();
  return width;
}

std::string plain(const String& s) {
  std::string text;
  for (TextCell cell : s.cells()) text += static_cast<char>(cell.code);
  return text;
}

TEST(TextMeasure, MeasuresLinesAndLineBreaks) {
  const BitmapFont& font = font2();
  const int lineHeight = font.lineHeight(), spacing = font.spacing();
  const int advance = font.lineHeight() + font.lineGap() - font.descent();
  EXPECT_EQ(measureText(font, String("")), (TextSize{-spacing, lineHeight}));
  EXPECT_EQ(measureText(font, String("\n")), (TextSize{-spacing, 2 * lineHeight + 1 - 2}));
  EXPECT_EQ(measureText(font, String("AB")), (TextSize{widthOf(font, "AB"), lineHeight}));
  EXPECT_EQ(measureText(font, String("AB\nWWW\nA")),
            (TextSize{widthOf(font, "WWW"), lineHeight + 2 * advance}));
  // A space is its width plus spacing: 3 + 1 in font 2.
  EXPECT_EQ(measureText(font, String("A B")).width, widthOf(font, "AB") + 4);
  // A character without a glyph moves on by spacing - 1.
  EXPECT_EQ(measureText(font, String("A\x01" "B")).width, widthOf(font, "AB") + spacing - 1);
  // Second-alphabet letters measure with their own glyphs.
  const GlyphRecord ya = font.glyph(TextCell{1, 'Q'});
  EXPECT_EQ(measureText(font, String("|1|Q")).width, ya.width);
}

TEST(TextMeasure, MeasuresARangeInsideItsLine) {
  const BitmapFont& font = font2();
  const String text("Depth 12");
  const TextRange range = measureRange(font, text, 6, 7);
  EXPECT_EQ(range.block, measureText(font, text));
  EXPECT_EQ(range.x, widthOf(font, "Depth ") + font.spacing());
  EXPECT_EQ(range.width, widthOf(font, "12"));
  // Indexes past the text are clamped; an inverted range is empty.
  EXPECT_EQ(measureRange(font, text, 6, 99).width, widthOf(font, "12"));
  EXPECT_EQ(measureRange(font, text, 3, 2).width, 0);
  EXPECT_EQ(measureRange(font, String(""), 0, 0).width, 0);
}

TEST(TextMeasure, WrapsBetweenWords) {
  const BitmapFont& font = font2();
  struct Case {
    const char* text;
    std::string widest;  // the line the maximum width is made for
    const char* wrapped;
  };
  const Case cases[] = {
      {"one two three", "one two", "one two\nthree"},
      {"one two three", "one two three", "one two three"},
      {"one two three", "three", "one\ntwo\nthree"},
      // The space at a break goes; spaces between kept words stay.
      {"aaa bbb", "aaa", "aaa\nbbb"},
      // A hyphen ends a word and stays at the end of its line.
      {"well-known fact", "known", "well-\nknown\nfact"},
      {"well-known fact", "well-known", "well-known\nfact"},
      // A word wider than a line is cut where it no longer fits.
      {"abcdefgh", "abcd", "abcd\nefgh"},
      {"x abcdefgh", "abcd", "x\nabcd\nefgh"},
      // Line breaks of the text are kept and start a new line.
      {"ab\ncd ef", "cd ef", "ab\ncd ef"},
      {"", "a", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const int maxWidth = widthOf(font, c.widest);
    const String wrapped = wrapText(font, String(c.text), maxWidth);
    EXPECT_EQ(plain(wrapped), c.wrapped);
    EXPECT_LE(measureText(font, wrapped).width, std::max(maxWidth, 0));
  }
}

TEST(TextMeasure, WrapKeepsTheGlyphSetOfEveryCell) {
  const BitmapFont& font = font2();
  const String text("|1|Qzyk |0|Language");
  const String wrapped = wrapText(font, text, measureText(font, String("Language")).width);
  ASSERT_EQ(wrapped.length(), text.length());
  for (std::int16_t i = 0; i < text.length(); ++i) {
    if (text.at(i) == TextCell::latin(' ') || text.at(i) == TextCell{1, ' '}) {
      EXPECT_EQ(wrapped.at(i).code, '\n');
    } else {
      EXPECT_EQ(wrapped.at(i), text.at(i)) << i;
    }
  }
}

TEST(TextMeasure, FitStepsDownThroughTheFamilyThenWrapsAndGrowsBack) {
  const String depth("Depth alarm");
  FittedText fitted;

  // Wide enough: the requested font.
  ASSERT_EQ(fitText(11, depth, 300, 100, fitted), 0);
  EXPECT_EQ(fitted.font, 11);
  EXPECT_EQ(fitted.text, depth);
  EXPECT_EQ(fitted.size, measureText(*fontOf(11), depth));

  // Too wide for 11 and 10 but not for 9: one line in font 9.
  const int width9 = measureText(*fontOf(9), depth).width;
  ASSERT_LT(width9, measureText(*fontOf(10), depth).width);
  ASSERT_EQ(fitText(11, depth, width9, 100, fitted), 0);
  EXPECT_EQ(fitted.font, 9);
  EXPECT_EQ(fitted.text, depth);

  // Too wide even for font 8, the smallest of its family: wrapped, then grown while the
  // wrapped block stays narrower and lower than the box.
  const int narrow = measureText(*fontOf(8), depth).width - 1;
  ASSERT_EQ(fitText(11, depth, narrow, 100, fitted), 0);
  EXPECT_EQ(plain(fitted.text), "Depth\nalarm");
  EXPECT_GT(fitted.font, 8);
  EXPECT_LT(fitted.size.width, narrow);
  EXPECT_EQ(fitted.size, measureText(*fontOf(fitted.font), fitted.text));
  if (fitted.font < 13) {
    const TextSize larger = measureText(*fontOf(fitted.font + 1), fitted.text);
    EXPECT_TRUE(larger.width >= narrow || larger.height >= 100);
  }

  // Wrapped but still too high: the text comes back as given, with the wrapped block's size.
  ASSERT_EQ(fitText(11, depth, narrow, 12, fitted), 0);
  EXPECT_EQ(fitted.font, 8);
  EXPECT_EQ(fitted.text, depth);
  EXPECT_EQ(fitted.size, measureText(*fontOf(8), wrapText(*fontOf(8), depth, narrow)));
}

TEST(TextMeasure, FitNeverChangesFontsFromId25On) {
  const String text("A long text that fits nowhere");
  FittedText fitted;
  for (FontId id : {26, 27, 28, 29, 30}) {
    ASSERT_EQ(fitText(id, text, 5, 5, fitted), 0) << id;
    EXPECT_EQ(fitted.font, id);
    EXPECT_EQ(fitted.text, text);
    EXPECT_EQ(fitted.size, measureText(*fontOf(id), text));
  }
  for (FontId id : {-1, 0, 14, 25, 31}) {
    fitted.font = 99;
    EXPECT_EQ(fitText(id, text, 100, 100, fitted), 1) << id;
    EXPECT_EQ(fitted.font, 0);
    EXPECT_TRUE(fitted.text.isEmpty());
  }
}

}  // namespace
}  // namespace r50

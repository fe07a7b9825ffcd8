/*
 * Checks every compiled bitmap font against the table in fontRows. Each font is compared on its
 * metrics, its glyph count per character set, and the exact set of codes that have a glyph; ids
 * not in the table must yield no font. Further tests read each glyph's stored pixels as 4-bit
 * codes. Code 2 must stay inside the glyph rectangle and touch its top and bottom rows, code 3
 * must lie within the halo of a 2, and code 1 must be at least a halo away from every 2. Glyph
 * bottoms must sit on the baseline, and characters with no glyph must get the empty record.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "graphics/FontTable.h"
#include "graphics/SecondAlphabet.h"

namespace r50 {
namespace {

using Codes = std::set<int>;

// Inclusive on both ends: range(49, 55) holds seven codes.
Codes range(int first, int last) {
  Codes codes;
  for (int c = first; c <= last; ++c) codes.insert(c);
  return codes;
}

// Takes the left set by value, so the union never changes a named constant.
Codes operator+(Codes a, const Codes& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// Coverage is compared for exact equality with coveredCodes, so adding or removing a single glyph
// breaks the test.
const Codes kTextSet0 = range(32, 126) + Codes{128, 161, 176} + range(191, 214) +
                        range(216, 221) + range(223, 246) + range(248, 253);
const Codes kSet1 = range(32, 33) + range(35, 38) + range(49, 55) + range(64, 90) + Codes{94} +
                    range(97, 122);
const Codes kNumerals = Codes{32, 45, 46, 176} + range(48, 57);
const Codes kSignedNumerals = range(43, 46) + range(48, 57) + Codes{176};

// Fields follow the order of the positional initialisers below. Glyph counts include the empty
// record at index 0: kTextSet0 has 158 codes against 159 glyphs, kSet1 has 67 against 68, and
// kNumerals has 14 against 15.
struct FontRow {
  int id;
  int lineHeight, lineGap, spacing, descent, ascent, halo;
  int set0Glyphs, set1Glyphs;
  Codes set0, set1;
};

// Built once on first call; rows are in table order, not id order.
const std::vector<FontRow>& fontRows() {
  static const std::vector<FontRow> rows{
      {2, 11, 1, 1, 2, 7, 2, 159, 68, kTextSet0, kSet1},
      {3, 13, 1, 1, 3, 8, 2, 159, 68, kTextSet0, kSet1},
      {4, 16, 2, 2, 3, 10, 2, 159, 68, kTextSet0, kSet1},
      {5, 18, 2, 2, 3, 12, 2, 159, 68, kTextSet0, kSet1},
      {8, 12, 1, 1, 3, 7, 2, 159, 68, kTextSet0, kSet1},
      {9, 13, 1, 1, 3, 8, 2, 159, 68, kTextSet0, kSet1},
      {10, 16, 2, 1, 3, 10, 2, 159, 68, kTextSet0, kSet1},
      {11, 18, 2, 2, 3, 12, 2, 159, 68, kTextSet0, kSet1},
      {12, 23, 2, 2, 4, 15, 2, 159, 68, kTextSet0, kSet1},
      {13, 23, 2, 2, 4, 15, 2, 159, 68, kTextSet0, kSet1},
      {16, 13, 1, 1, 3, 8, 2, 70, 35, range(32, 125) + Codes{176}, kSet1},
      {17, 16, 2, 1, 3, 10, 2, 70, 35, range(32, 125) + Codes{176}, kSet1},
      {18, 18, 2, 2, 3, 12, 2, 69, 35, range(32, 95) + range(97, 125) + Codes{176}, kSet1},
      {19, 23, 2, 2, 4, 15, 2, 69, 35, range(32, 95) + range(97, 125) + Codes{176}, kSet1},
      {26, 23, 2, 2, 4, 15, 2, 69, 35, range(32, 95) + range(97, 125) + Codes{176}, kSet1},
      {20, 22, 2, 2, 0, 22, 2, 15, 0, kNumerals, {}},
      {21, 29, 2, 3, 0, 29, 2, 15, 0, kNumerals, {}},
      {22, 35, 5, 2, 0, 35, 2, 16, 0, kSignedNumerals, {}},
      {23, 47, 5, 2, 0, 47, 2, 16, 0, kSignedNumerals, {}},
      {24, 70, 5, 3, 0, 70, 2, 16, 0, kSignedNumerals, {}},
      {27, 5, 1, 1, 0, 5, 0, 15, 0, kNumerals, {}},
      {28, 5, 1, 1, 0, 5, 2, 60, 0, range(32, 63) + range(65, 90) + Codes{92} + range(97, 122), {}},
      {29, 5, 1, 1, 0, 5, 2, 63, 0, range(32, 93) + range(97, 122), {}},
      {30, 12, 1, 1, 3, 7, 2, 41, 0, kNumerals + range(65, 90) + range(97, 122), {}},
  };
  return rows;
}

// Scans all 256 codes of one set; a glyph index of 0 means there is no glyph.
Codes coveredCodes(const BitmapFont& font, int set) {
  Codes codes;
  for (int c = 0; c < 256; ++c) {
    if (font.glyphIndex(set, static_cast<std::uint8_t>(c)) != 0) codes.insert(c);
  }
  return codes;
}

// Pixels are packed two per byte, high nibble first, in rows that are stride nibbles long. For
// stride 9, (x 3, y 1) is nibble 12: the high half of byte 6.
int storedPixel(const BitmapFont& font, const GlyphRecord& glyph, int x, int y) {
  const int nibble = y * glyph.stride + x;
  const std::uint8_t byte = font.pixels(glyph)[nibble / 2];
  return nibble % 2 == 0 ? byte >> 4 : byte & 0x0F;
}

TEST(FontTable, EveryFontHasTheMetricsGlyphCountsAndCoverageOfTheTable) {
  std::set<int> listed;
  for (const FontRow& row : fontRows()) {
    SCOPED_TRACE("font " + std::to_string(row.id));
    listed.insert(row.id);
    const BitmapFont* font = fontOf(row.id);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->lineHeight(), row.lineHeight);
    EXPECT_EQ(font->lineGap(), row.lineGap);
    EXPECT_EQ(font->spacing(), row.spacing);
    EXPECT_EQ(font->descent(), row.descent);
    EXPECT_EQ(font->ascent(), row.ascent);
    EXPECT_EQ(font->halo(), row.halo);
    EXPECT_EQ(font->glyphCount(0), row.set0Glyphs);
    EXPECT_EQ(font->glyphCount(1), row.set1Glyphs);
    EXPECT_EQ(coveredCodes(*font, 0), row.set0);
    EXPECT_EQ(coveredCodes(*font, 1), row.set1);
  }
  // Any id from -1 to 31 that is missing from the table must give a null font.
  for (int id = -1; id <= 31; ++id) {
    if (listed.count(id) == 0) {
      EXPECT_EQ(fontOf(id), nullptr) << "id " << id;
    }
  }
}

TEST(FontTable, MetricsQueryFailsForEmptyAndUnknownIds) {
  FontMetrics metrics;
  EXPECT_EQ(fontMetrics(12, metrics), 0);
  EXPECT_EQ(metrics.lineHeight, 23);
  EXPECT_EQ(metrics.descent, 4);
  EXPECT_EQ(metrics.ascent, 15);
  EXPECT_EQ(metrics.halo, 2);
  // A failed query returns 1 and must overwrite the fields prefilled with 5.
  for (int id : {-1, 0, 1, 6, 7, 14, 15, 25, 31, 1000}) {
    metrics = FontMetrics{5, 5, 5, 5};
    EXPECT_EQ(fontMetrics(id, metrics), 1) << id;
    EXPECT_EQ(metrics.lineHeight + metrics.descent + metrics.ascent + metrics.halo, 0) << id;
  }
}

TEST(FontTable, ExampleGlyphsHaveTheirSizes) {
  struct Example {
    int font;
    char code;
    int width, height, top;
  };
  // A width of -1 marks an example whose width is not checked, as for 'a' in font 2.
  const Example examples[] = {
      {2, '0', 4, 7, 2}, {2, 'A', 5, 7, 2}, {2, 'a', -1, 5, 4},
      {12, '0', 10, 15, 4}, {24, '0', 46, 70, 0},
  };
  for (const Example& e : examples) {
    SCOPED_TRACE(std::to_string(e.font) + " '" + e.code + "'");
    const GlyphRecord glyph = fontOf(e.font)->glyph(TextCell::latin(e.code));
    if (e.width >= 0) {
      EXPECT_EQ(glyph.width, e.width);
    }
    EXPECT_EQ(glyph.height, e.height);
    EXPECT_EQ(glyph.top, e.top);
  }
  // The space advances three pixels but has no rows to draw.
  const GlyphRecord space = fontOf(2)->glyph(TextCell::latin(' '));
  EXPECT_EQ(space.width, 3);
  EXPECT_EQ(space.height, 0);
}

// Every glyph: the empty record first; a body inside the line cell; stored pixels of codes 1 to
// 3 only, the body within the inner rectangle and reaching its top and bottom rows, and a ring
// around it exactly as wide as the halo. (Digits are centred in one common width, so the narrow
// ones leave blank columns at their sides.)
TEST(FontTable, GlyphsSitInsideTheCellWithTheirHaloRing) {
  // The stored block is (width + 2 x halo) by (height + 2 x halo) nibbles, laid out inside rows of
  // stride; record 0 of each set must be the empty one.
  for (const FontRow& row : fontRows()) {
    const BitmapFont& font = *fontOf(row.id);
    const int halo = font.halo();
    for (int set = 0; set < 2; ++set) {
      if (font.glyphCount(set) == 0) continue;
      const GlyphRecord empty = font.record(set, 0);
      EXPECT_EQ(empty.width, -1);
      EXPECT_EQ(empty.height, 0);
      for (int index = 1; index < font.glyphCount(set); ++index) {
        const GlyphRecord g = font.record(set, index);
        SCOPED_TRACE("font " + std::to_string(row.id) + " set " + std::to_string(set) +
                     " glyph " + std::to_string(index));
        ASSERT_GE(g.width, 1);
        if (!g.hasPixels()) continue;
        ASSERT_GE(g.top, 0);
        ASSERT_LE(g.top + g.height, font.lineHeight());
        ASSERT_GE(g.stride, g.width + 2 * halo);
        const int w = g.width + 2 * halo, h = g.height + 2 * halo;
        bool touchesTop = false, touchesBottom = false;
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            const int code = storedPixel(font, g, x, y);
            ASSERT_TRUE(code >= 1 && code <= 3) << x << "," << y;
            const bool inner = x >= halo && y >= halo && x < halo + g.width && y < halo + g.height;
            if (code == 2) {
              ASSERT_TRUE(inner) << x << "," << y;
              touchesTop |= y == halo;
              touchesBottom |= y == halo + g.height - 1;
              // The ring reaches `halo` pixels out in the four directions.
              for (int d = 1; d <= halo; ++d) {
                // A body pixel lies at least halo nibbles from each edge of the block, so these
                // neighbour reads stay inside it.
                for (const auto& [dx, dy] : {std::pair{d, 0}, {-d, 0}, {0, d}, {0, -d}}) {
                  ASSERT_NE(storedPixel(font, g, x + dx, y + dy), 1) << x << "," << y;
                }
              }
            }
            if (code == 3) {
              bool nearBody = false;
              // The square neighbourhood needs explicit bounds checks, because halo pixels can sit
              // on the block's edge.
              for (int dy = -halo; dy <= halo; ++dy) {
                for (int dx = -halo; dx <= halo; ++dx) {
                  const int nx = x + dx, ny = y + dy;
                  nearBody |= nx >= 0 && ny >= 0 && nx < w && ny < h &&
                              storedPixel(font, g, nx, ny) == 2;
                }
              }
              ASSERT_TRUE(nearBody) << x << "," << y;
            }
          }
        }
        // The body has to fill the inner rectangle's full height, with a code 2 on both its first
        // and last row.
        EXPECT_TRUE(touchesTop && touchesBottom);
      }
    }
  }
}

// Capitals, digits and the small letters without descender stand on the baseline, capitals and
// digits exactly `ascent` tall; descenders reach below it.
TEST(FontTable, GlyphBottomsLieOnTheBaseline) {
  // Only letters whose bottom surely rests on the baseline are listed; letters that are left out,
  // such as J, Q and the small letters with descenders, are not checked here.
  const std::string onBaseline = "0123456789ABCDEFGHIKLMNOPRSTUVWXYZacemnorsuvwxz";
  for (const FontRow& row : fontRows()) {
    const BitmapFont& font = *fontOf(row.id);
    // For font 12 this is 23 - 4 = 19.
    const int baseline = font.lineHeight() - font.descent();
    for (char c : onBaseline) {
      if (font.glyphIndex(0, static_cast<std::uint8_t>(c)) == 0) continue;
      SCOPED_TRACE("font " + std::to_string(row.id) + " '" + c + "'");
      const GlyphRecord g = font.glyph(TextCell::latin(static_cast<std::uint8_t>(c)));
      EXPECT_EQ(g.top + g.height, baseline);
      // In the 159-glyph text fonts the small letters are shorter than the capitals, so only their
      // bottom is checked. In the smaller fonts, every listed letter must be ascent tall.
      if (!(c >= 'a' && c <= 'z') || row.set0Glyphs < 159) {
        EXPECT_EQ(g.height, font.ascent());
      }
    }
    // Descenders are checked only in the full text fonts; the row order puts that test after the
    // baseline loop for each font.
    if (row.set0Glyphs == 159) {
      for (char c : std::string("gjpqy")) {
        const GlyphRecord g = font.glyph(TextCell::latin(static_cast<std::uint8_t>(c)));
        EXPECT_GT(g.top + g.height, baseline) << row.id << " '" << c << "'";
      }
    }
    if (font.glyphCount(1) == 0) continue;
    for (const SecondAlphabetLetter& letter : kSecondAlphabet) {
      // Ё and Й carry marks above; Д, Ц and Щ reach below the line.
      if (std::u32string(U"ДЦЩ").find(letter.capitalLetter) != std::u32string::npos) continue;
      const GlyphRecord g = font.glyph(TextCell{1, letter.capital});
      EXPECT_EQ(g.top + g.height, baseline) << row.id << " capital on " << letter.capital;
    }
  }
}

TEST(FontTable, CharactersWithoutGlyphTakeTheEmptyRecord) {
  const BitmapFont& font = *fontOf(2);
  // The cells are: control code 1, code 127, set 1 codes 96 and '0' (neither is in kSet1), and
  // sets 2 and 200, which do not exist.
  for (const TextCell cell : {TextCell{0, 1}, TextCell{0, 127}, TextCell{1, 'a' - 1 + 0},
                              TextCell{1, '0'}, TextCell{2, 'A'}, TextCell{200, 'A'}}) {
    const GlyphRecord g = font.glyph(cell);
    EXPECT_EQ(g.width, -1) << int(cell.set) << "/" << int(cell.code);
    // The result, spacing - 1, equals the empty record's width of -1 plus the font's spacing.
    EXPECT_EQ(font.advance(cell), font.spacing() - 1);
  }
  // A font without a second alphabet answers set 1 with the empty record too.
  EXPECT_EQ(fontOf(24)->glyph(TextCell{1, 'A'}).width, -1);
}

}  // namespace
}  // namespace r50

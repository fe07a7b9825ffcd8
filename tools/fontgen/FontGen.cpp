// Makes the unit's built-in bitmap fonts: renders the DejaVu faces through FreeType, hinted for
// one-pixel-sharp strokes and thresholded to body pixels, or takes the hand-drawn 5-pixel
// glyphs; rings every glyph with its halo and writes each font as a BitmapFont data block in a
// C++ source file of graphics/fonts/.
//
//   fontgen FONT_DIR OUT_DIR [PREVIEW.pgm]
//
// FONT_DIR holds the DejaVu .ttf files (/usr/share/fonts/truetype/dejavu on Debian). OUT_DIR is
// the graphics/fonts folder. The optional preview is a gray map of every glyph, body black and
// ring gray, for a quick look while tuning.
//
// Every glyph is checked against its font's cell: bodies without descender end on the baseline,
// nothing leaves the line cell, and capitals and digits are exactly as tall as the font's
// ascent. The run fails when a check fails, so committed data always meets them.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "HandDrawnGlyphs.h"
#include "graphics/SecondAlphabet.h"

namespace fontgen {

enum class Coverage {
  Text,            // set 0: ASCII and the Western European letters; set 1: the second alphabet
  CapitalsWide,    // ASCII 32-96, 123-125 and the degree sign; small letters show as capitals
  Capitals,        // ASCII 32-95, 123-125 and the degree sign; small letters show as capitals
  Numerals,        // space, "-", ".", digits, degree sign
  SignedNumerals,  // "+", ",", "-", ".", digits, degree sign
  Narrow,          // 32-63, A-Z, backslash; small letters show as capitals
  Wide,            // 32-93; small letters show as capitals
  Readout,         // space, "-", ".", digits, letters (as capitals), degree sign
};

enum class Drawn { Outline, NarrowPixels, WidePixels };

struct FontSpec {
  int id;
  int lineHeight, lineGap, spacing, descent, ascent, halo;
  Coverage coverage;
  Drawn drawn;
  const char* face;  // DejaVu file for outline fonts
  int digitWidth;    // wanted width of the digits (of "A" with drawn digits); 0: the face's own
  bool drawnDigits = false;  // digits from the hand-drawn 4 x 7 set instead of the face
  bool autohint = false;     // FreeType's hinter instead of the face's instructions
};

// The font table of the unit. Text fonts 3-5 are the condensed face, 8-12 the book face with
// its wider letters, 13 the bold face (widest). At 7 pixels the condensed face loses its
// shapes, so font 2 takes the book face too, with narrow hand-drawn digits. The faces' own
// instructions give the crisper glyphs at 7 pixels and the exact capital heights of the large
// sizes; FreeType's hinter the cleaner ones at 8 to 12 pixels.
const std::vector<FontSpec> kFonts{
    {2, 11, 1, 1, 2, 7, 2, Coverage::Text, Drawn::Outline, "DejaVuSans.ttf", 5, true},
    {3, 13, 1, 1, 3, 8, 2, Coverage::Text, Drawn::Outline, "DejaVuSansCondensed.ttf", 0, false, true},
    {4, 16, 2, 2, 3, 10, 2, Coverage::Text, Drawn::Outline, "DejaVuSansCondensed.ttf", 0, false, true},
    {5, 18, 2, 2, 3, 12, 2, Coverage::Text, Drawn::Outline, "DejaVuSansCondensed.ttf", 0, false, true},
    {8, 12, 1, 1, 3, 7, 2, Coverage::Text, Drawn::Outline, "DejaVuSans.ttf", 0},
    {9, 13, 1, 1, 3, 8, 2, Coverage::Text, Drawn::Outline, "DejaVuSans.ttf", 0, false, true},
    {10, 16, 2, 1, 3, 10, 2, Coverage::Text, Drawn::Outline, "DejaVuSans.ttf", 0, false, true},
    {11, 18, 2, 2, 3, 12, 2, Coverage::Text, Drawn::Outline, "DejaVuSans.ttf", 0, false, true},
    {12, 23, 2, 2, 4, 15, 2, Coverage::Text, Drawn::Outline, "DejaVuSans.ttf", 10},
    {13, 23, 2, 2, 4, 15, 2, Coverage::Text, Drawn::Outline, "DejaVuSans-Bold.ttf", 0},
    {16, 13, 1, 1, 3, 8, 2, Coverage::CapitalsWide, Drawn::Outline, "DejaVuSansMono.ttf", 0},
    {17, 16, 2, 1, 3, 10, 2, Coverage::CapitalsWide, Drawn::Outline, "DejaVuSansMono.ttf", 0},
    {18, 18, 2, 2, 3, 12, 2, Coverage::Capitals, Drawn::Outline, "DejaVuSansCondensed-Bold.ttf", 0},
    {19, 23, 2, 2, 4, 15, 2, Coverage::Capitals, Drawn::Outline, "DejaVuSansCondensed-Bold.ttf", 0},
    {20, 22, 2, 2, 0, 22, 2, Coverage::Numerals, Drawn::Outline, "DejaVuSansCondensed-Bold.ttf", 0},
    {21, 29, 2, 3, 0, 29, 2, Coverage::Numerals, Drawn::Outline, "DejaVuSansCondensed-Bold.ttf", 0},
    {22, 35, 5, 2, 0, 35, 2, Coverage::SignedNumerals, Drawn::Outline, "DejaVuSans.ttf", 0},
    {23, 47, 5, 2, 0, 47, 2, Coverage::SignedNumerals, Drawn::Outline, "DejaVuSans.ttf", 0},
    {24, 70, 5, 3, 0, 70, 2, Coverage::SignedNumerals, Drawn::Outline, "DejaVuSans.ttf", 46},
    {26, 23, 2, 2, 4, 15, 2, Coverage::Capitals, Drawn::Outline, "DejaVuSans-Bold.ttf", 0},
    {27, 5, 1, 1, 0, 5, 0, Coverage::Numerals, Drawn::NarrowPixels, nullptr, 0},
    {28, 5, 1, 1, 0, 5, 2, Coverage::Narrow, Drawn::NarrowPixels, nullptr, 0},
    {29, 5, 1, 1, 0, 5, 2, Coverage::Wide, Drawn::WidePixels, nullptr, 0},
    {30, 12, 1, 1, 3, 7, 2, Coverage::Readout, Drawn::Outline, "DejaVuSans.ttf", 0},
};

// A glyph's body inside the line cell.
struct Glyph {
  int width = 0, height = 0, top = 0;
  std::vector<std::uint8_t> body;  // width x height, 1 = body pixel
  bool on(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && body[y * width + x] != 0;
  }
};

// What one glyph set of a font holds: the codes with a glyph of their own, each with the
// character it shows, and codes that share another code's glyph.
struct SetCoverage {
  std::vector<std::pair<int, char32_t>> own;
  std::map<int, int> shared;
};

bool gFaulty = false;

// A glyph that breaks a rule of the cell: reported, and the run fails at its end.
void fault(const std::string& message) {
  std::fprintf(stderr, "fontgen: %s\n", message.c_str());
  gFaulty = true;
}

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "fontgen: %s\n", message.c_str());
  std::exit(1);
}

SetCoverage latinCoverage(Coverage coverage) {
  SetCoverage set;
  auto addRange = [&](int first, int last) {
    for (int c = first; c <= last; ++c) set.own.emplace_back(c, c == 128 ? U'€' : char32_t(c));
  };
  auto smallAsCapitals = [&] {
    for (int c = 'a'; c <= 'z'; ++c) set.shared[c] = c - 32;
  };
  switch (coverage) {
    case Coverage::Text:
      addRange(32, 126), addRange(128, 128), addRange(161, 161), addRange(176, 176);
      addRange(191, 214), addRange(216, 221), addRange(223, 246), addRange(248, 253);
      break;
    case Coverage::CapitalsWide:
      addRange(32, 96), addRange(123, 125), addRange(176, 176), smallAsCapitals();
      break;
    case Coverage::Capitals:
      addRange(32, 95), addRange(123, 125), addRange(176, 176), smallAsCapitals();
      break;
    case Coverage::Numerals:
      addRange(32, 32), addRange(45, 46), addRange(48, 57), addRange(176, 176);
      break;
    case Coverage::SignedNumerals:
      addRange(43, 46), addRange(48, 57), addRange(176, 176);
      break;
    case Coverage::Narrow:
      addRange(32, 63), addRange(65, 90), addRange(92, 92), smallAsCapitals();
      break;
    case Coverage::Wide:
      addRange(32, 93), smallAsCapitals();
      break;
    case Coverage::Readout:
      addRange(32, 32), addRange(45, 46), addRange(48, 57), addRange(65, 90);
      addRange(176, 176), smallAsCapitals();
      break;
  }
  std::sort(set.own.begin(), set.own.end());
  return set;
}

// Set 1 holds the second alphabet in the text fonts, and its capitals (small letters showing as
// capitals) in the capitals-only fonts. The letters come from the alphabet table.
SetCoverage secondCoverage(Coverage coverage) {
  SetCoverage set;
  if (coverage == Coverage::Text) {
    set.own.emplace_back(32, U' ');
    for (const r50::SecondAlphabetLetter& letter : r50::kSecondAlphabet) {
      set.own.emplace_back(letter.small, letter.smallLetter);
      set.own.emplace_back(letter.capital, letter.capitalLetter);
    }
  } else if (coverage == Coverage::CapitalsWide || coverage == Coverage::Capitals) {
    set.own.emplace_back(32, U' ');
    for (const r50::SecondAlphabetLetter& letter : r50::kSecondAlphabet) {
      set.own.emplace_back(letter.capital, letter.capitalLetter);
      set.shared[letter.small] = letter.capital;
    }
  }
  std::sort(set.own.begin(), set.own.end());
  return set;
}

bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Glyphs drawn with FreeType from one face at the size that makes capitals (or digits, in the
// numeral fonts) exactly `ascent` pixels tall.
class OutlineFace {
 public:
  // With `autohint` FreeType's own hinter fits the strokes to the grid instead of the face's
  // instructions: it keeps the condensed face's stems one pixel wide and its small signs whole.
  OutlineFace(FT_Library library, const std::string& path, bool autohint) : autohint_(autohint) {
    if (FT_New_Face(library, path.c_str(), 0, &face_) != 0) fail("cannot open " + path);
  }
  ~OutlineFace() { FT_Done_Face(face_); }

  struct Ink {
    int left = 0, top = 0, width = 0, height = 0;  // top: rows above the baseline
    int advance = 0;
    std::vector<std::uint8_t> pixels;
  };

  void setSize(int widthQ, int heightQ) {
    if (FT_Set_Char_Size(face_, widthQ, heightQ, 72, 72) != 0) fail("cannot size face");
  }

  // The glyph's hinted monochrome bitmap, trimmed to its ink.
  Ink render(char32_t c) {
    if (FT_Get_Char_Index(face_, c) == 0) {
      fail("face has no glyph for U+" + hex(c));
    }
    const FT_Int32 hinting = autohint_ ? FT_LOAD_FORCE_AUTOHINT : 0;
    if (FT_Load_Char(face_, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME | hinting) !=
        0) {
      fail("cannot render");
    }
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    Ink ink;
    ink.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    int x0 = static_cast<int>(bitmap.width), x1 = -1, y0 = static_cast<int>(bitmap.rows), y1 = -1;
    // The hinter fits the strokes to the pixel grid; the monochrome rasteriser then sets every
    // pixel whose centre the outline covers.
    auto bit = [&](int x, int y) -> std::uint8_t {
      const unsigned char* row = bitmap.buffer + y * bitmap.pitch;
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    };
    for (int y = 0; y < static_cast<int>(bitmap.rows); ++y) {
      for (int x = 0; x < static_cast<int>(bitmap.width); ++x) {
        if (bit(x, y)) {
          x0 = std::min(x0, x), x1 = std::max(x1, x);
          y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
      }
    }
    if (x1 < 0) return ink;
    ink.left = slot->bitmap_left + x0;
    ink.top = slot->bitmap_top - y0;
    ink.width = x1 - x0 + 1;
    ink.height = y1 - y0 + 1;
    ink.pixels.resize(static_cast<std::size_t>(ink.width * ink.height));
    for (int y = 0; y < ink.height; ++y) {
      for (int x = 0; x < ink.width; ++x) ink.pixels[y * ink.width + x] = bit(x0 + x, y0 + y);
    }
    return ink;
  }

  static std::string hex(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(c));
    return text;
  }

 private:
  FT_Face face_ = nullptr;
  bool autohint_ = false;
};

// Finds the face size for the font: the smallest height at which the reference glyph is exactly
// `ascent` rows, then, when a digit width is asked for, the width closest to the face's own
// proportions at which the digits are that wide.
void chooseSize(OutlineFace& face, const FontSpec& spec, bool numerals) {
  const char32_t reference = numerals ? U'1' : U'H';
  int chosen = 0;
  // Whole pixel sizes first: the faces' hinting is made for them.
  for (int q = spec.ascent * 64; q < spec.ascent * 64 * 2 && chosen == 0; q += 64) {
    face.setSize(q, q);
    if (face.render(reference).height == spec.ascent &&
        (numerals || face.render(U'0').height == spec.ascent)) {
      chosen = q;
    }
  }
  for (int q = spec.ascent * 64; q < spec.ascent * 64 * 2 && chosen == 0; q += 2) {
    face.setSize(q, q);
    if (face.render(reference).height == spec.ascent &&
        (numerals || face.render(U'0').height == spec.ascent)) {
      chosen = q;
      break;
    }
  }
  if (chosen == 0) {
    for (int q = spec.ascent * 64; q < spec.ascent * 64 * 2; q += 2) {
      face.setSize(q, q);
      if (face.render(reference).height == spec.ascent) {
        chosen = q;
        break;
      }
    }
  }
  if (chosen == 0) {
    fault("no size gives font " + std::to_string(spec.id) + " its ascent");
    chosen = spec.ascent * 64;
  }
  int width = chosen;
  if (spec.digitWidth > 0) {
    std::optional<int> best;
    for (int q = chosen / 2; q < chosen * 2; q += 2) {
      face.setSize(q, chosen);
      int widest = 0;
      if (spec.drawnDigits) {
        widest = face.render(U'A').width;
      } else {
        for (char32_t d = U'0'; d <= U'9'; ++d) widest = std::max(widest, face.render(d).width);
      }
      if (widest == spec.digitWidth && face.render(reference).height == spec.ascent &&
          (!best || std::abs(q - chosen) < std::abs(*best - chosen))) {
        best = q;
      }
    }
    if (!best) fault("no width gives font " + std::to_string(spec.id) + " its digit width");
    width = best.value_or(chosen);
  }
  face.setSize(width, chosen);
  if (std::getenv("FONTGEN_VERBOSE")) {
    std::fprintf(stderr, "font %d: %d/64 x %d/64 px, '0' %d wide\n", spec.id, width, chosen,
                 face.render(U'0').width);
  }
}

class FontBuilder {
 public:
  explicit FontBuilder(const FontSpec& spec) : spec_(spec) {}

  // All glyphs of one set: index 0 is the empty record; the own codes follow in code order.
  std::vector<std::optional<Glyph>> glyphs[2];
  std::uint8_t map[2][256] = {};
  std::string source;

  void build(FT_Library library, const std::string& fontDir) {
    const SetCoverage sets[2] = {latinCoverage(spec_.coverage), secondCoverage(spec_.coverage)};
    std::optional<OutlineFace> face;
    if (spec_.drawn == Drawn::Outline) {
      face.emplace(library, fontDir + "/" + spec_.face, spec_.autohint);
      const bool numerals = spec_.coverage == Coverage::Numerals ||
                            spec_.coverage == Coverage::SignedNumerals;
      chooseSize(*face, spec_, numerals);
      source = std::string("DejaVu ") + spec_.face;
    } else {
      source = "hand-drawn 5-pixel glyphs";
    }
    for (int set = 0; set < 2; ++set) {
      if (sets[set].own.empty()) continue;
      glyphs[set].push_back(std::nullopt);
      for (const auto& [code, shown] : sets[set].own) {
        map[set][code] = static_cast<std::uint8_t>(glyphs[set].size());
        if (spec_.drawnDigits && set == 0 && isDigit(shown)) {
          glyphs[set].push_back(drawnDigit(shown));
        } else {
          glyphs[set].push_back(face ? outlineGlyph(*face, shown) : drawnGlyph(shown));
        }
      }
      for (const auto& [code, target] : sets[set].shared) map[set][code] = map[set][target];
    }
    evenDigits();
    check(sets);
  }

 private:
  Glyph outlineGlyph(OutlineFace& face, char32_t c) {
    OutlineFace::Ink ink = face.render(c);
    Glyph glyph;
    if (c == U' ') {
      glyph.width = std::max(2, ink.advance);
      return glyph;
    }
    glyph.width = ink.width;
    glyph.height = ink.height;
    glyph.top = baseline() - ink.top;
    glyph.body = ink.pixels;
    // Signs that reach past the cell (the underscore below a shallow descent, the comma in the
    // numeral fonts) move inside it; letters and digits are checked to stay where they are.
    if (glyph.top + glyph.height > spec_.lineHeight) glyph.top = spec_.lineHeight - glyph.height;
    // An accent that rises above the cell comes down onto its letter: blank rows between
    // them go first, then the accent's own top rows, so the letter stays on the baseline.
    while (glyph.top < 0) {
      int drop = 0;
      for (int y = 1; y + 1 < glyph.height; ++y) {
        if (rowBlank(glyph, y) && !rowBlank(glyph, y - 1)) {
          drop = y;
          break;
        }
      }
      glyph.body.erase(glyph.body.begin() + drop * glyph.width,
                       glyph.body.begin() + (drop + 1) * glyph.width);
      --glyph.height;
      ++glyph.top;
    }
    return glyph;
  }

  static bool rowBlank(const Glyph& g, int y) {
    for (int x = 0; x < g.width; ++x) {
      if (g.on(x, y)) return false;
    }
    return true;
  }

  Glyph drawnGlyph(char32_t c) {
    const auto& table = spec_.drawn == Drawn::WidePixels ? wideGlyphs() : narrowGlyphs();
    Glyph glyph;
    if (c == U' ') {
      glyph.width = spec_.drawn == Drawn::WidePixels ? 3 : 2;
      return glyph;
    }
    const auto found = table.find(static_cast<char>(c));
    if (found == table.end()) fail("no drawing for code " + std::to_string(int(c)));
    const Drawing& rows = found->second;
    int first = 0, last = static_cast<int>(rows.size()) - 1;
    while (rows[first].find('#') == std::string::npos) ++first;
    while (rows[last].find('#') == std::string::npos) --last;
    glyph.width = static_cast<int>(rows[0].size());
    glyph.height = last - first + 1;
    glyph.top = first;
    for (int y = first; y <= last; ++y) {
      for (char pixel : rows[y]) glyph.body.push_back(pixel == '#');
    }
    return glyph;
  }

  Glyph drawnDigit(char32_t c) {
    const Drawing& rows = smallDigits().at(static_cast<char>(c));
    Glyph glyph;
    glyph.width = static_cast<int>(rows[0].size());
    glyph.height = static_cast<int>(rows.size());
    glyph.top = baseline() - glyph.height;
    for (const std::string& row : rows) {
      for (char pixel : row) glyph.body.push_back(pixel == '#');
    }
    return glyph;
  }

  // Digits share one width, the widest digit's, each centred in it, so numbers line up in
  // columns and a changing readout does not jitter.
  void evenDigits() {
    int widest = 0;
    for (int d = '0'; d <= '9'; ++d) {
      if (map[0][d] != 0) widest = std::max(widest, glyphs[0][map[0][d]]->width);
    }
    for (int d = '0'; d <= '9'; ++d) {
      if (map[0][d] == 0) continue;
      Glyph& g = *glyphs[0][map[0][d]];
      if (g.width == widest) continue;
      const int pad = (widest - g.width) / 2;
      std::vector<std::uint8_t> body(static_cast<std::size_t>(widest * g.height), 0);
      for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) body[y * widest + x + pad] = g.body[y * g.width + x];
      }
      g.body = std::move(body);
      g.width = widest;
    }
  }

  int baseline() const { return spec_.lineHeight - spec_.descent; }

  void check(const SetCoverage sets[2]) {
    for (int set = 0; set < 2; ++set) {
      for (const auto& [code, shown] : sets[set].own) {
        const Glyph& g = *glyphs[set][map[set][code]];
        const std::string name = "font " + std::to_string(spec_.id) + " set " +
                                 std::to_string(set) + " U+" + OutlineFace::hex(shown);
        if (g.height == 0) continue;
        if (g.top < 0 || g.top + g.height > spec_.lineHeight) {
          fault(name + " leaves the cell (top " + std::to_string(g.top) + ", height " +
               std::to_string(g.height) + ")");
        }
        const bool upright = (shown >= U'A' && shown <= U'Z') || isDigit(shown);
        if (upright && shown != U'Q' && shown != U'J' &&
            (g.top + g.height != baseline() || g.height != spec_.ascent)) {
          fault(name + " is not " + std::to_string(spec_.ascent) + " rows on the baseline");
        }
      }
    }
  }

  FontSpec spec_;
};

// Glyph pixels with the halo: body code 2, ring code 3 on every pixel within the halo's
// distance of a body pixel (a round ring: the corner at (halo, halo) stays clear for halo 2),
// code 1 elsewhere. Rows are padded to whole bytes.
struct StoredPixels {
  int stride = 0;
  std::vector<std::uint8_t> bytes;
};

StoredPixels haloPixels(const Glyph& g, int halo) {
  const int w = g.width + 2 * halo, h = g.height + 2 * halo;
  StoredPixels stored;
  stored.stride = (w + 1) & ~1;
  std::vector<std::uint8_t> codes(static_cast<std::size_t>(stored.stride * h), 1);
  const int reach = halo * halo + 1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t code = 1;
      if (g.on(x - halo, y - halo)) {
        code = 2;
      } else {
        for (int dy = -halo; dy <= halo && code == 1; ++dy) {
          for (int dx = -halo; dx <= halo; ++dx) {
            if (dx * dx + dy * dy <= reach && g.on(x - halo + dx, y - halo + dy)) {
              code = 3;
              break;
            }
          }
        }
      }
      codes[y * stored.stride + x] = code;
    }
  }
  for (std::size_t i = 0; i < codes.size(); i += 2) {
    stored.bytes.push_back(static_cast<std::uint8_t>(codes[i] << 4 | codes[i + 1]));
  }
  return stored;
}

// The BitmapFont block: header, two maps, the offsets of the two record arrays, the records,
// then the pixel data. Where the unit keeps addresses, the block keeps offsets from its start.
std::vector<std::uint8_t> encode(const FontSpec& spec, const FontBuilder& font) {
  std::vector<std::uint8_t> block(528, 0);
  const int header[6] = {spec.lineHeight, spec.lineGap, spec.spacing,
                         spec.descent,    spec.ascent,  spec.halo};
  for (int i = 0; i < 6; ++i) block[i] = static_cast<std::uint8_t>(header[i]);
  for (int set = 0; set < 2; ++set) {
    for (int c = 0; c < 256; ++c) block[6 + set * 256 + c] = font.map[set][c];
  }
  auto put32 = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) block[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  std::size_t recordsAt[2] = {0, 0};
  for (int set = 0; set < 2; ++set) {
    if (font.glyphs[set].empty()) continue;
    recordsAt[set] = block.size();
    put32(520 + 4 * set, static_cast<std::uint32_t>(block.size()));
    block.resize(block.size() + 8 * font.glyphs[set].size(), 0);
  }
  for (int set = 0; set < 2; ++set) {
    for (std::size_t i = 0; i < font.glyphs[set].size(); ++i) {
      const std::size_t record = recordsAt[set] + 8 * i;
      if (!font.glyphs[set][i]) {
        block[record] = 0xFF;  // width -1: the empty record
        continue;
      }
      const Glyph& g = *font.glyphs[set][i];
      block[record + 0] = static_cast<std::uint8_t>(g.width);
      block[record + 1] = static_cast<std::uint8_t>(g.height);
      block[record + 2] = static_cast<std::uint8_t>(g.top);
      if (g.height == 0) continue;
      const StoredPixels stored = haloPixels(g, spec.halo);
      block[record + 3] = static_cast<std::uint8_t>(stored.stride);
      while (block.size() % 4 != 0) block.push_back(0x11);
      put32(record + 4, static_cast<std::uint32_t>(block.size()));
      block.insert(block.end(), stored.bytes.begin(), stored.bytes.end());
    }
  }
  while (block.size() % 4 != 0) block.push_back(0);
  return block;
}

std::string fontName(int id) {
  char name[16];
  std::snprintf(name, sizeof name, "Font%02d", id);
  return name;
}

void writeSource(const std::string& outDir, const FontSpec& spec, const FontBuilder& font,
                 const std::vector<std::uint8_t>& block) {
  std::ostringstream out;
  out << "// Built-in font " << spec.id << " of the unit, from " << font.source << ".\n"
      << "// Generated by tools/fontgen; regenerate instead of editing.\n\n"
      << "#include \"graphics/fonts/FontBlocks.h\"\n\n"
      << "namespace r50::fonts {\n\n"
      << "alignas(4) const std::uint8_t k" << fontName(spec.id) << "[" << block.size()
      << "] = {";
  for (std::size_t i = 0; i < block.size(); ++i) {
    out << (i % 20 == 0 ? "\n    " : " ") << static_cast<int>(block[i]) << ",";
  }
  out << "\n};\n\n}  // namespace r50::fonts\n";
  std::ofstream file(outDir + "/" + fontName(spec.id) + ".cpp");
  file << out.str();
  if (!file) fail("cannot write " + outDir);
}

void writeHeader(const std::string& outDir) {
  std::ostringstream out;
  out << "#pragma once\n\n"
      << "// The data blocks of the built-in fonts, one per font id; the font table of\n"
      << "// graphics/FontTable.cpp names them. Generated by tools/fontgen.\n\n"
      << "#include <cstdint>\n\n"
      << "namespace r50::fonts {\n\n";
  for (const FontSpec& spec : kFonts) {
    out << "extern const std::uint8_t k" << fontName(spec.id) << "[];\n";
  }
  out << "\n}  // namespace r50::fonts\n";
  std::ofstream file(outDir + "/FontBlocks.h");
  file << out.str();
  if (!file) fail("cannot write " + outDir);
}

// All glyphs of all fonts, one row of glyphs per font set: white background, ring gray,
// body black.
void writePreview(const std::string& path, const std::vector<FontBuilder>& fonts) {
  const int width = 1400;
  std::vector<std::vector<std::uint8_t>> rows;
  for (std::size_t f = 0; f < fonts.size(); ++f) {
    const int halo = kFonts[f].halo;
    for (int set = 0; set < 2; ++set) {
      int x = 2;
      const int lineHeight = kFonts[f].lineHeight + 2 * halo;
      std::vector<std::vector<std::uint8_t>> band(lineHeight + 4,
                                                  std::vector<std::uint8_t>(width, 255));
      for (const auto& glyph : fonts[f].glyphs[set]) {
        if (!glyph || glyph->height == 0) continue;
        if (x + glyph->width + 2 * halo >= width) break;
        const StoredPixels stored = haloPixels(*glyph, halo);
        for (int y = 0; y < glyph->height + 2 * halo; ++y) {
          for (int gx = 0; gx < glyph->width + 2 * halo; ++gx) {
            const int index = y * stored.stride + gx;
            const int code = (stored.bytes[index / 2] >> (index % 2 ? 0 : 4)) & 15;
            if (code != 1) band[2 + glyph->top + y][x + gx] = code == 2 ? 0 : 170;
          }
        }
        x += glyph->width + kFonts[f].spacing + 2 * halo;
      }
      if (x > 2) rows.insert(rows.end(), band.begin(), band.end());
    }
  }
  std::ofstream file(path, std::ios::binary);
  file << "P5\n" << width << " " << rows.size() << "\n255\n";
  for (const auto& row : rows) file.write(reinterpret_cast<const char*>(row.data()), width);
}

}  // namespace fontgen

int main(int argc, char** argv) {
  using namespace fontgen;
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: fontgen FONT_DIR OUT_DIR [PREVIEW.pgm]\n");
    return 2;
  }
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) fail("cannot start FreeType");
  // The classic TrueType interpreter runs the faces' instructions in both directions, so
  // vertical stems snap to whole pixels as well as horizontal ones.
  FT_UInt interpreter = TT_INTERPRETER_VERSION_35;
  if (FT_Property_Set(library, "truetype", "interpreter-version", &interpreter) != 0) {
    fail("FreeType lacks the classic TrueType interpreter");
  }
  std::vector<FontBuilder> fonts;
  for (const FontSpec& spec : kFonts) {
    FontBuilder font(spec);
    font.build(library, argv[1]);
    writeSource(argv[2], spec, font, encode(spec, font));
    fonts.push_back(std::move(font));
  }
  writeHeader(argv[2]);
  if (argc == 4) writePreview(argv[3], fonts);
  FT_Done_FreeType(library);
  return gFaulty ? 1 : 0;
}

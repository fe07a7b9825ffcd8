#pragma once

#include <cstdint>

#include "foundation/TextCell.h"

namespace r50 {

// One glyph's record in a font block. The stored pixels are (width + 2 x halo) x
// (height + 2 x halo) nibbles, `stride` nibbles per row, the first pixel in the high nibble of
// the byte at `data`: code 1 is nothing, 2 the letter body, 3 the halo ring around it.
struct GlyphRecord {
  std::int8_t width = -1;  // inner width without the halo; -1 for the empty record
  std::int8_t height = 0;  // inner height; 0 for glyphs without pixels (the space)
  std::int8_t top = 0;     // row of the glyph's top inside the line cell
  std::int8_t stride = 0;  // nibbles from one stored row to the next
  std::uint32_t data = 0;  // offset of the pixel data from the start of the font block

  bool hasPixels() const { return height > 0; }
};

// A built-in gray font: a constant data block compiled into the program.
//
// Block layout (byte offsets): 0 lineHeight, 1 lineGap, 2 spacing, 3 descent, 4 ascent, 5 halo
// (all i8); 6 the 256-entry glyph index map of set 0, 262 that of set 1 (index 0 = no glyph);
// 520 and 524 the offsets (u32, little-endian) of the two sets' arrays of 8-byte records
// {width, height, top, stride, u32 data}, 0 for a set without glyphs; then the records and the
// pixel data. Record 0 of every set is the empty record {-1, 0, 0, 0, 0}: a character without a
// glyph draws nothing and advances by spacing - 1.
class BitmapFont {
 public:
  explicit constexpr BitmapFont(const std::uint8_t* block) : block_(block) {}

  int lineHeight() const { return header(0); }
  int lineGap() const { return header(1); }
  int spacing() const { return header(2); }
  int descent() const { return header(3); }
  int ascent() const { return header(4); }
  int halo() const { return header(5); }
  // Pixels from one line's top to the next line's top in a block of several lines.
  int lineAdvance() const { return lineHeight() + lineGap() - descent(); }

  // The record of a character. Characters of sets other than 0 and 1 have no glyph.
  GlyphRecord glyph(TextCell cell) const;
  // The record at `index` of `set`; the empty record for a set without glyphs.
  GlyphRecord record(int set, int index) const;
  // How far the pen moves after the character: glyph width plus spacing.
  int advance(TextCell cell) const { return glyph(cell).width + spacing(); }

  // Glyph records of a set, the empty record included; 0 for a set without a record array.
  int glyphCount(int set) const;
  std::uint8_t glyphIndex(int set, std::uint8_t code) const;

  // The first byte of a glyph's stored pixels (null for a glyph without pixels).
  const std::uint8_t* pixels(const GlyphRecord& record) const {
    return record.hasPixels() ? block_ + record.data : nullptr;
  }

 private:
  int header(int offset) const { return static_cast<std::int8_t>(block_[offset]); }
  std::uint32_t word(std::uint32_t offset) const;

  const std::uint8_t* block_;
};

}  // namespace r50

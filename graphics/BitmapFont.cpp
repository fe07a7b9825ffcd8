/*
 * Reads glyph data out of a font block: glyph maps a character to an index through its set's
 * 256-byte map, then record decodes that index's 8-byte record from the set's record array.
 */
#include "graphics/BitmapFont.h"

#include <algorithm>

namespace r50 {

namespace {
constexpr std::uint32_t kMapOffset = 6;
constexpr std::uint32_t kRecordArrays = 520;
constexpr std::uint32_t kRecordSize = 8;
}  // namespace

std::uint32_t BitmapFont::word(std::uint32_t offset) const {
  // Little-endian: the byte at offset is the lowest.
  return static_cast<std::uint32_t>(block_[offset]) |
         static_cast<std::uint32_t>(block_[offset + 1]) << 8 |
         static_cast<std::uint32_t>(block_[offset + 2]) << 16 |
         static_cast<std::uint32_t>(block_[offset + 3]) << 24;
}

std::uint8_t BitmapFont::glyphIndex(int set, std::uint8_t code) const {
  if (set < 0 || set > 1) return 0;
  // Example: set 1, code 65 reads byte 6 + 256 + 65 = 327.
  return block_[kMapOffset + 256 * static_cast<std::uint32_t>(set) + code];
}

GlyphRecord BitmapFont::record(int set, int index) const {
  GlyphRecord record;
  if (set < 0 || set > 1) return record;
  const std::uint32_t array = word(kRecordArrays + 4 * static_cast<std::uint32_t>(set));
  // A zero offset means the set has no glyphs, so the default empty record is returned.
  if (array == 0) return record;
  // Record 3, for example, starts 24 bytes into the array, and its data word 28 bytes in.
  const std::uint8_t* bytes = block_ + array + kRecordSize * static_cast<std::uint32_t>(index);
  record.width = static_cast<std::int8_t>(bytes[0]);
  record.height = static_cast<std::int8_t>(bytes[1]);
  record.top = static_cast<std::int8_t>(bytes[2]);
  record.stride = static_cast<std::int8_t>(bytes[3]);
  record.data = word(array + kRecordSize * static_cast<std::uint32_t>(index) + 4);
  return record;
}

GlyphRecord BitmapFont::glyph(TextCell cell) const {
  return record(cell.set, glyphIndex(cell.set, cell.code));
}

int BitmapFont::glyphCount(int set) const {
  if (set < 0 || set > 1 || word(kRecordArrays + 4 * static_cast<std::uint32_t>(set)) == 0) {
    return 0;
  }
  // The count is the largest index any code maps to, plus one, so a map of only zeros still gives
  // 1.
  int highest = 0;
  for (int code = 0; code < 256; ++code) {
    highest = std::max<int>(highest, glyphIndex(set, static_cast<std::uint8_t>(code)));
  }
  return highest + 1;
}

}  // namespace r50

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace r50 {

// How copied pixels are written: each of the 16 source values becomes a pixel value or is left
// out.
class NibbleTranslation {
 public:
  static constexpr std::uint8_t kSkip = 0xFF;

  // Image codes: 1 is left out, 2 becomes `first`, 3 becomes `second` (a colour of 1 leaves
  // those out too); every other value is written as it is.
  static NibbleTranslation imageCodes(std::uint8_t first, std::uint8_t second);
  // Every value but code 1 becomes `colour`: the outline of an image.
  static NibbleTranslation silhouette(std::uint8_t colour);
  // From a table of 16 entries, each a pixel value or kSkip.
  explicit NibbleTranslation(const std::uint8_t (&map)[16]);

  std::uint8_t nibble(std::uint8_t value) const { return map_[value & 0x0F]; }
  // The destination byte after writing both pixels of source byte `source` over it.
  std::uint8_t apply(std::uint8_t destination, std::uint8_t source) const {
    const std::uint8_t high = map_[source >> 4], low = map_[source & 0x0F];
    const int left = high == kSkip ? destination & 0xF0 : high << 4;
    const int right = low == kSkip ? destination & 0x0F : low;
    return static_cast<std::uint8_t>(left | right);
  }

 private:
  std::uint8_t map_[16];
};

// Copies a block of w x h pixels between pictures addressed by nibble (2 x byte offset, plus 1
// for the low nibble), for any even or odd alignment of either side; each side has its own row
// step in nibbles. With a translation the source values go through it; without, nibbles are
// copied as they are. Rows are copied top down, each from left to right (so a move to the left
// or to another row may overlap its source).
void copyNibbles(std::uint8_t* destination, std::uint32_t destinationNibble,
                 std::uint32_t destinationStride, const std::uint8_t* source,
                 std::uint32_t sourceNibble, std::uint32_t sourceStride, int width, int height,
                 const NibbleTranslation* translation = nullptr);

// Fills `count` nibbles of one row from nibble address `nibble` with `value` (0..15): a single
// leading low nibble, whole bytes, a single trailing high nibble.
inline void fillNibbles(std::uint8_t* bytes, std::uint32_t nibble, int count, std::uint8_t value) {
  if (count <= 0) return;
  std::uint8_t* b = bytes + (nibble >> 1);
  if ((nibble & 1) != 0) {
    *b = static_cast<std::uint8_t>((*b & 0xF0) | value);
    ++b;
    --count;
  }
  const std::size_t whole = static_cast<std::size_t>(count >> 1);
  std::memset(b, value << 4 | value, whole);
  if ((count & 1) != 0) b[whole] = static_cast<std::uint8_t>((b[whole] & 0x0F) | value << 4);
}

}  // namespace r50

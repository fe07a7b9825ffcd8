#pragma once

#include <cstdint>

namespace r50 {

// How copied pixels are written: each of the 16 source values becomes a pixel value or is left
// out. Kept as byte tables so a whole destination byte is translated in one step.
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
  // The destination byte after writing source byte `source` over it.
  std::uint8_t apply(std::uint8_t destination, std::uint8_t source) const {
    return static_cast<std::uint8_t>((destination & keep_[source]) | value_[source]);
  }

 private:
  std::uint8_t map_[16];
  std::uint8_t keep_[256];
  std::uint8_t value_[256];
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

// Fills `count` nibbles of one row from nibble address `nibble` with `value`.
void fillNibbles(std::uint8_t* bytes, std::uint32_t nibble, int count, std::uint8_t value);

}  // namespace r50

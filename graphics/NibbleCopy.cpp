/*
 * Copies rectangles of 4-bit pixels between byte buffers at any nibble alignment, optionally
 * passing every source value through a 16-entry table in which kSkip keeps the destination pixel.
 * copyNibbles advances both nibble addresses by their strides and hands each row to copyRow.
 * copyRow copies one nibble to bring the destination onto a byte boundary, moves whole bytes
 * either directly or by joining neighbouring source bytes, and copies an odd last pixel alone.
 */
#include "graphics/NibbleCopy.h"

#include <algorithm>
#include <cstring>

#include "graphics/ColourSlot.h"

namespace r50 {

namespace {

// Even nibble addresses are the high half of their byte, odd ones the low half.
std::uint8_t nibbleAt(const std::uint8_t* bytes, std::uint32_t nibble) {
  std::uint8_t b = bytes[nibble >> 1];
  return (nibble & 1) != 0 ? b & 0x0F : b >> 4;
}

void putNibble(std::uint8_t* bytes, std::uint32_t nibble, std::uint8_t value) {
  std::uint8_t& b = bytes[nibble >> 1];
  b = (nibble & 1) != 0 ? static_cast<std::uint8_t>((b & 0xF0) | value)
                        : static_cast<std::uint8_t>((b & 0x0F) | value << 4);
}

void copyOne(std::uint8_t* destination, std::uint32_t dn, const std::uint8_t* source,
             std::uint32_t sn, const NibbleTranslation* translation) {
  std::uint8_t v = nibbleAt(source, sn);
  if (translation != nullptr) {
    v = translation->nibble(v);
    if (v == NibbleTranslation::kSkip) return;
  }
  putNibble(destination, dn, v);
}

void copyRow(std::uint8_t* destination, std::uint32_t dn, const std::uint8_t* source,
             std::uint32_t sn, int width, const NibbleTranslation* translation) {
  // Example: dn 5, sn 8, width 6 copies one nibble here, leaving dn 6, sn 9 and width 5: two whole
  // bytes follow, then the last nibble at dn 10, sn 13.
  if ((dn & 1) != 0 && width > 0) {
    copyOne(destination, dn++, source, sn++, translation);
    --width;
  }
  const int bytes = width >> 1;
  std::uint8_t* d = destination + (dn >> 1);
  const std::uint8_t* s = source + (sn >> 1);
  // An even source address here means both sides are byte-aligned, so bytes map one to one.
  if ((sn & 1) == 0) {
    if (translation == nullptr) {
      std::memmove(d, s, static_cast<std::size_t>(bytes));
    } else {
      for (int i = 0; i < bytes; ++i) d[i] = translation->apply(d[i], s[i]);
    }
  } else {
    // Source and destination are a nibble apart: each destination byte joins two source bytes.
    // Whole chunks are joined into a local buffer by a loop of fixed length, which the compiler
    // turns into vector code; a move to the left along the same row still reads every byte
    // before it is written.
    constexpr int kChunk = 16;
    std::uint8_t joined[kChunk];
    int done = 0;
    for (; done + kChunk <= bytes; done += kChunk) {
      const std::uint8_t* from = s + done;
      // Each joined byte is the low nibble of one source byte and the high nibble of the next:
      // 0x12 followed by 0x34 gives 0x23.
      for (int i = 0; i < kChunk; ++i) joined[i] = static_cast<std::uint8_t>(from[i] << 4 | from[i + 1] >> 4);
      if (translation == nullptr) {
        std::memcpy(d + done, joined, kChunk);
      } else {
        for (int i = 0; i < kChunk; ++i) d[done + i] = translation->apply(d[done + i], joined[i]);
      }
    }
    for (; done < bytes; ++done) {
      const auto b = static_cast<std::uint8_t>(s[done] << 4 | s[done + 1] >> 4);
      d[done] = translation == nullptr ? b : translation->apply(d[done], b);
    }
  }
  // Each whole byte covered two nibbles on both sides.
  dn += 2 * static_cast<std::uint32_t>(bytes);
  sn += 2 * static_cast<std::uint32_t>(bytes);
  if ((width & 1) != 0) copyOne(destination, dn, source, sn, translation);
}

}  // namespace

NibbleTranslation::NibbleTranslation(const std::uint8_t (&map)[16]) {
  std::memcpy(map_, map, sizeof map_);
}

NibbleTranslation NibbleTranslation::imageCodes(std::uint8_t first, std::uint8_t second) {
  std::uint8_t map[16];
  for (int v = 0; v < 16; ++v) map[v] = static_cast<std::uint8_t>(v);
  // A colour equal to the transparent code turns its code into a skip instead of a pixel value.
  auto colourOf = [](std::uint8_t c) { return c == CodeTransparent ? kSkip : static_cast<std::uint8_t>(c & 0x0F); };
  map[CodeTransparent] = kSkip;
  map[CodeFirstColour] = colourOf(first);
  map[CodeSecondColour] = colourOf(second);
  return NibbleTranslation(map);
}

NibbleTranslation NibbleTranslation::silhouette(std::uint8_t colour) {
  std::uint8_t map[16];
  for (auto& m : map) m = static_cast<std::uint8_t>(colour & 0x0F);
  map[CodeTransparent] = kSkip;
  return NibbleTranslation(map);
}

void copyNibbles(std::uint8_t* destination, std::uint32_t destinationNibble,
                 std::uint32_t destinationStride, const std::uint8_t* source,
                 std::uint32_t sourceNibble, std::uint32_t sourceStride, int width, int height,
                 const NibbleTranslation* translation) {
  // A height of 0 or less copies nothing because the row loop does not run.
  if (width <= 0) return;
  for (int row = 0; row < height; ++row) {
    copyRow(destination, destinationNibble, source, sourceNibble, width, translation);
    destinationNibble += destinationStride;
    sourceNibble += sourceStride;
  }
}

}  // namespace r50

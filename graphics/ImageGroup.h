#pragma once

#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "foundation/SharedArray.h"
#include "foundation/SharedHandle.h"
#include "graphics/PixelMap.h"

namespace r50 {

// A picture given as one byte per pixel (ColourIds for storeImage, ColourIndexes for
// storeByteImage), `width` bytes per row.
struct ByteImage {
  const std::uint8_t* data = nullptr;
  std::int16_t width = 0;
  std::int16_t height = 0;
};

// One stored image: its 4-bit pixels, the ColourId bytes it was rendered from (none for an image
// stored ready-made), its hotspot and the byte sum that finds identical images quickly.
struct ImageSlot {
  SharedHandle<PixelMap> image;
  SharedArray<std::uint8_t> source;  // width x height ColourIds, or empty
  std::int16_t sourceWidth = 0;
  std::int16_t sourceHeight = 0;
  std::int16_t hotspotX = 0;
  std::int16_t hotspotY = 0;
  std::uint16_t checksum = 0;
};

// A numbered set of stored images, with aliases: image number 10000 + k names slot aliases[k].
class ImageGroup : public HeapObject {
 public:
  static constexpr std::int32_t kAliasBase = 10000;

  std::int16_t count() const { return count_; }
  std::int16_t aliasCount() const { return aliasCount_; }
  ImageSlot& slot(int index) const { return slots_[static_cast<std::size_t>(index)]; }
  std::int32_t alias(int k) const { return aliases_[static_cast<std::size_t>(k)]; }
  void setAlias(int k, std::int32_t slotIndex) { aliases_[static_cast<std::size_t>(k)] = slotIndex; }

  // The slot an image number names (directly or through an alias), or -1.
  int slotOf(std::int32_t imageNumber) const;
  // Grows (never shrinks) the slots and aliases, keeping what they hold; false when memory is
  // missing (the group is then unchanged).
  bool resize(int slotCount, int aliasCount);
  void clear();

 private:
  std::int16_t count_ = 0;
  std::int16_t aliasCount_ = 0;
  SharedArray<ImageSlot> slots_;
  SharedArray<std::int32_t> aliases_;
};

}  // namespace r50

/*
 * Makes 4-bit pixel maps that either own a device-heap array or borrow bytes held elsewhere, and
 * sizes or compares them. An owning map keeps the array handle next to a raw pointer into it; a
 * borrowed one leaves the handle empty, so the raw pointer is all it holds.
 */
#include "graphics/PixelMap.h"

#include <cstring>

namespace r50 {

PixelMap::PixelMap(SharedArray<std::uint8_t> storage, std::uint8_t* bytes, int width, int height)
    : storage_(std::move(storage)),
      bytes_(bytes),
      width_(static_cast<std::int16_t>(width)),
      height_(static_cast<std::int16_t>(height)),
      bytesPerRow_(bytesPerRowFor(width)) {}

// Example: 10 x 3 with a mask charges 10 * 3 * 4 / 8 = 15 bytes plus (10 + 31) * 3 / 32 = 3, so 18
// in all.
std::uint32_t PixelMap::memoryBytesFor(int width, int height, bool withMask) {
  if (width < 1 || height < 1) return 0;
  std::uint32_t w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
  std::uint32_t bytes = w * h * 4 / 8;
  if (withMask) bytes += (w + 31) * h / 32;
  return bytes;
}

PixelMap PixelMap::make(int width, int height) {
  if (width < 1 || height < 1) return PixelMap();
  auto storage = SharedArray<std::uint8_t>::make(static_cast<std::size_t>(bytesPerRowFor(width)) *
                                                 static_cast<std::size_t>(height));
  if (!storage) return PixelMap();
  std::uint8_t* bytes = storage.data();
  return PixelMap(std::move(storage), bytes, width, height);
}

SharedHandle<PixelMap> PixelMap::makeShared(int width, int height) {
  PixelMap map = make(width, height);
  if (!map.valid()) return {};
  return r50::makeShared<PixelMap>(std::move(map));
}

PixelMap PixelMap::borrow(std::uint8_t* bytes, int width, int height) {
  return PixelMap(SharedArray<std::uint8_t>(), bytes, width, height);
}

bool PixelMap::samePixels(const PixelMap& other) const {
  if (width_ != other.width_ || height_ != other.height_) return false;
  // The same pointer with the same size counts as equal without comparing bytes, which also covers
  // two empty maps.
  if (bytes_ == other.bytes_) return true;
  if (bytes_ == nullptr || other.bytes_ == nullptr) return false;
  return std::memcmp(bytes_, other.bytes_, byteCount()) == 0;
}

}  // namespace r50

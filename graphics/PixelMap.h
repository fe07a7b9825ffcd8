#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "foundation/SharedArray.h"
#include "foundation/SharedHandle.h"

namespace r50 {

// The pixel memory of a Surface, a stored image or a pattern: 4 bits per pixel, two pixels per
// byte with the even x in the high nibble, rows of (width + 1) / 2 bytes without gaps. Copy
// routines address pixels by nibble: 2 x byte address, plus 1 for the low nibble.
class PixelMap : public HeapObject {
 public:
  PixelMap() = default;

  static constexpr std::uint32_t bytesPerRowFor(int width) {
    return width > 0 ? static_cast<std::uint32_t>(width + 1) / 2 : 0;
  }
  // Bytes charged for a picture of this size, with a 1-bit mask when asked.
  static std::uint32_t memoryBytesFor(int width, int height, bool withMask);

  // Own zero-filled memory in the device heap; an empty map (no bytes) when the heap is exhausted.
  static PixelMap make(int width, int height);
  // The same in a shared object, for images and patterns; empty when the heap is exhausted.
  static SharedHandle<PixelMap> makeShared(int width, int height);
  // Pixels kept elsewhere (the LCD's own pixel area), which must outlive the map.
  static PixelMap borrow(std::uint8_t* bytes, int width, int height);

  bool valid() const { return bytes_ != nullptr; }
  std::uint8_t* bytes() const { return bytes_; }
  std::int16_t width() const { return width_; }
  std::int16_t height() const { return height_; }
  std::uint32_t bytesPerRow() const { return bytesPerRow_; }
  std::uint32_t nibblesPerRow() const { return 2 * bytesPerRow_; }
  std::size_t byteCount() const { return static_cast<std::size_t>(bytesPerRow_) * height_; }
  std::uint8_t* row(int y) const { return bytes_ + static_cast<std::size_t>(y) * bytesPerRow_; }

  // Unchecked: callers keep (x, y) inside the map.
  std::uint8_t pixel(int x, int y) const {
    std::uint8_t b = row(y)[x >> 1];
    return (x & 1) != 0 ? b & 0x0F : b >> 4;
  }
  void setPixel(int x, int y, std::uint8_t value) {
    std::uint8_t& b = row(y)[x >> 1];
    b = (x & 1) != 0 ? static_cast<std::uint8_t>((b & 0xF0) | (value & 0x0F))
                     : static_cast<std::uint8_t>((b & 0x0F) | value << 4);
  }

  // Same size and the same pixel bytes.
  bool samePixels(const PixelMap& other) const;

 private:
  PixelMap(SharedArray<std::uint8_t> storage, std::uint8_t* bytes, int width, int height);

  SharedArray<std::uint8_t> storage_;  // empty for borrowed pixels
  std::uint8_t* bytes_ = nullptr;
  std::int16_t width_ = 0;
  std::int16_t height_ = 0;
  std::uint32_t bytesPerRow_ = 0;
};

}  // namespace r50

#pragma once

#include <array>
#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "foundation/String.h"
#include "storage/StorageElement.h"

namespace r50 {

// An item of a storage group (a page of a mode, or a menu): a name, two attributes and up to 30
// elements in order.
class StorageItem : public HeapObject {
 public:
  static constexpr int kElements = 30;
  // The unit's accounting of an item.
  static constexpr std::uint32_t kCost = 160;
  // In the flash image: u32 number, u16 attribute A, u16 name length, the name, u16 attribute B,
  // u16 element count; then the elements.
  static constexpr std::uint32_t kHeaderBytes = 12;

  std::uint16_t attributeA = 0xFFFF;
  std::uint16_t attributeB = 0xFFFF;
  String name;
  // Bytes of the name's markup text in the flash image.
  std::uint16_t nameBytes = 0;
  std::int16_t elementCount = 0;
  std::array<StorageElement, kElements> elements{};

  std::uint32_t imageSize() const {
    return kHeaderBytes + nameBytes + StorageElement::kImageBytes * static_cast<std::uint32_t>(elementCount);
  }
};

}  // namespace r50

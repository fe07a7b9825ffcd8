#pragma once

#include <array>
#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "foundation/String.h"
#include "storage/StorageItem.h"

namespace r50 {

// A storage group (a mode with its pages, or group 0 with the menus): a name, an attribute, a
// value and up to 20 items, indexed by item number.
class StorageGroup : public HeapObject {
 public:
  static constexpr int kItems = 20;
  // The unit's accounting of a group, to which the name's length is added.
  static constexpr std::uint32_t kCost = 68;
  // In the flash image: u32 number, u16 item count, u32 value, u16 name length, the name,
  // u16 attribute; then the items.
  static constexpr std::uint32_t kHeaderBytes = 14;

  StorageGroup() = default;
  ~StorageGroup() {
    for (StorageItem*& item : items) delete item;
  }
  StorageGroup(const StorageGroup&) = delete;
  StorageGroup& operator=(const StorageGroup&) = delete;

  std::int32_t value = -1;
  std::uint16_t attribute = 0xFFFF;
  String name;
  std::uint16_t nameBytes = 0;
  std::int16_t itemCount = 0;
  std::array<StorageItem*, kItems> items{};

  std::uint32_t accountedSize() const {
    return kCost + static_cast<std::uint32_t>(name.length()) +
           StorageItem::kCost * static_cast<std::uint32_t>(itemCount);
  }
  // The group with its items.
  std::uint32_t imageSize() const {
    std::uint32_t size = kHeaderBytes + nameBytes;
    for (const StorageItem* item : items) {
      if (item != nullptr) size += item->imageSize();
    }
    return size;
  }
};

}  // namespace r50

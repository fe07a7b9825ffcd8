#pragma once

#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "foundation/SharedArray.h"

namespace r50 {

// One slot of a settings record: the bytes last stored, in a buffer that may be larger.
struct StorageSlot {
  std::int16_t length = 0;
  SharedArray<std::uint8_t> buffer;  // its size is the slot's capacity

  std::uint32_t capacity() const { return static_cast<std::uint32_t>(buffer.size()); }
};

// A numbered settings record: its slots 0..slotCount-1, any of which may be empty.
class StorageRecord : public HeapObject {
 public:
  // The unit's accounting: a record with n slots counts 28 + 20 n bytes plus its slot buffers.
  static constexpr std::uint32_t kBaseCost = 28;
  static constexpr std::uint32_t kSlotCost = 20;
  // Each slot in the flash image: u32 record id, u16 slot, u16 length, then the bytes.
  static constexpr std::uint32_t kSlotHeaderBytes = 8;

  std::int16_t slotCount() const { return static_cast<std::int16_t>(slots_.size()); }
  StorageSlot& slot(int index) const { return slots_[static_cast<std::size_t>(index)]; }

  // Makes the slot table `count` entries long, the new slots empty. False when the heap is
  // exhausted; the record is then unchanged.
  bool growTo(int count);

  // What the record counts in the unit's accounting, and in the flash image.
  std::uint32_t accountedSize() const;
  std::uint32_t imageSize() const;

 private:
  SharedArray<StorageSlot> slots_;
};

}  // namespace r50

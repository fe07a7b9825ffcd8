/*
 * Grows a record's slot table and sizes the record two ways: the accounting charges each slot
 * buffer's capacity, the flash image only the bytes stored.
 */
#include "storage/StorageRecord.h"

namespace r50 {

bool StorageRecord::growTo(int count) {
  if (count <= slotCount()) return true;
  SharedArray<StorageSlot> grown = SharedArray<StorageSlot>::make(static_cast<std::size_t>(count));
  if (grown.isNull()) return false;
  for (int i = 0; i < slotCount(); ++i) grown[static_cast<std::size_t>(i)] = slot(i);
  slots_ = grown;
  return true;
}

std::uint32_t StorageRecord::accountedSize() const {
  std::uint32_t size = kBaseCost + kSlotCost * static_cast<std::uint32_t>(slotCount());
  for (const StorageSlot& s : slots_) size += s.capacity();
  return size;
}

std::uint32_t StorageRecord::imageSize() const {
  std::uint32_t size = 0;
  // Two slots holding 3 and 0 bytes give 8+3 + 8+0 = 19; an empty slot still costs its 8-byte
  // header.
  for (const StorageSlot& s : slots_) size += kSlotHeaderBytes + static_cast<std::uint32_t>(s.length);
  return size;
}

}  // namespace r50

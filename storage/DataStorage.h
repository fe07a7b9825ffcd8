#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/SharedArray.h"

namespace r50 {

// Results of the settings store's operations.
enum StorageResult : std::uint32_t {
  StorageOk = 0,
  StorageNotFound = 1,    // a field of an absent group or item
  StorageOutOfRange = 2,  // out of range, absent, or the store is full
  StorageBadRecord = 3,   // record id out of range (store) or empty slot (read)
  StorageBadSlot = 4,     // slot out of range (store)
};

// All user settings of the unit, kept in memory and saved as a whole into the flash.
// Numbered records (ids 0..199, slots 0..14) hold each owner's opaque bytes; the owner defines
// the layout and falls back to its default when a record is missing.
class DataStorage {
 public:
  static constexpr int kRecordIds = 200;
  static constexpr int kSlots = 15;

  // Stores `length` bytes into a record's slot, creating the record or the slot as needed.
  std::uint32_t store(int recordId, int slot, const std::uint8_t* data, std::size_t length);
  // The slot's bytes; StorageOutOfRange when the record is absent, StorageBadRecord when the
  // slot is absent or empty.
  std::uint32_t read(int recordId, int slot, SharedArray<std::uint8_t>& out) const;
  // Deletes the record with all its slots.
  void remove(int recordId);
  // Writes the whole store into both banks of the flash.
  void save();
};

// The one settings store of the device.
DataStorage& dataStorage();

}  // namespace r50

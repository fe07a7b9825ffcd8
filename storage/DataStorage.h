#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "foundation/SharedArray.h"
#include "foundation/String.h"
#include "kernel/Mutex.h"
#include "storage/FlashMemory.h"
#include "storage/StorageElement.h"

namespace r50 {

namespace platform {
class FlashFile;
}

class StorageGroup;
class StorageItem;
class StorageRecord;

// Results of the settings store's operations.
enum StorageResult : std::uint32_t {
  StorageOk = 0,
  StorageNotFound = 1,    // a field of an absent group or item
  StorageOutOfRange = 2,  // out of range, absent, or the store is full
  StorageBadRecord = 3,   // record id out of range (store) or empty slot (read)
  StorageBadSlot = 4,     // slot out of range (store)
  StorageNotKept = 5,     // save: the flash could not take the store; the banks are unchanged
                          // or the bank being written is invalid, never both lost
};

// All user settings of the unit, kept in memory and saved as a whole into the flash.
// Numbered records (ids 0..199, slots 0..14) hold each owner's opaque bytes; the owner defines
// the layout and falls back to its default when a record is missing. Beside them a small
// hierarchy of groups (0..14), items (0..19 per group) and elements (up to 30 per item) holds the
// page configuration and the menus.
//
// Every operation takes the store's mutex, so tasks call the store directly.
//
// The store is saved into the flash as one image, twice: once in each 16 KB bank, each bank with
// a checksum word in front. The image must fit the 16380 bytes after that word, so every operation
// that would make it larger than that is refused with StorageOutOfRange ("store full") and
// changes nothing; the figures of the unit's own accounting limit the store as well.
//
// A value stored into a slot replaces the slot's bytes entirely: a shorter value than the one
// before shortens the slot, and a read returns exactly the bytes of the latest store.
class DataStorage {
 public:
  static constexpr int kRecordIds = 200;
  static constexpr int kSlots = 15;
  static constexpr int kGroups = 15;
  static constexpr int kItems = 20;
  static constexpr int kElements = 30;

  // The unit's accounting of its memory: records are refused once they would take the total
  // beyond kRecordLimit, groups and items beyond kGroupLimit.
  static constexpr std::uint32_t kRecordLimit = 0x90000;
  static constexpr std::uint32_t kGroupLimit = 0x8F000;

  // The flash holds two banks; each starts with its checksum word, the image follows.
  static constexpr std::uint32_t kBankBytes = 16384;
  static constexpr std::uint32_t kImageBytes = kBankBytes - 4;

  // Set when the demo mode record (SettingsRecords.h) is stored with a non-zero first byte in
  // slot 0: every start then keeps only that record and the one kept with it.
  static constexpr std::uint8_t kResetFlag = 127;

  DataStorage();
  ~DataStorage();
  DataStorage(const DataStorage&) = delete;
  DataStorage& operator=(const DataStorage&) = delete;

  // --- Records ---

  // Stores `length` bytes into a record's slot, creating the record or the slot as needed.
  // StorageBadRecord for an id outside 0..199, StorageBadSlot for a slot outside 0..14,
  // StorageOutOfRange when the store would be full. The same bytes stored again change nothing.
  std::uint32_t store(int recordId, int slot, const std::uint8_t* data, std::size_t length);
  // The slot's bytes; StorageOutOfRange when the record is absent, StorageBadRecord when the
  // slot is absent or empty.
  std::uint32_t read(int recordId, int slot, SharedArray<std::uint8_t>& out) const;
  // Deletes the record with all its slots.
  void remove(int recordId);

  // --- Groups ---

  // Setting the name of an absent group creates it (value -1, attribute 0xFFFF).
  std::uint32_t setGroupName(int group, const String& name);
  std::uint32_t groupName(int group, String& out) const;
  std::uint32_t setGroupAttribute(int group, std::uint16_t attribute);
  std::uint32_t groupAttribute(int group, std::uint16_t& out) const;
  std::uint32_t setGroupValue(int group, std::int32_t value);
  std::uint32_t groupValue(int group, std::int32_t& out) const;
  int groupCount() const;
  // The group number at `index` in ascending order, or -1.
  int groupAt(int index) const;
  // The index of `group` in ascending order, or -1 when it is absent.
  int groupIndex(int group) const;
  std::uint32_t removeGroup(int group);
  // Deletes every group; the current group becomes -1.
  void removeAllGroups();
  // The group last made current (the mode shown at start), -1 for none.
  std::int32_t currentGroup() const;
  // -1 or a group number 0..14 (the group need not exist); StorageOutOfRange otherwise.
  std::uint32_t setCurrentGroup(std::int32_t group);

  // --- Items ---

  // Creates the item, and its group when that is absent; an existing item stays as it is.
  std::uint32_t createItem(int group, int item);
  // Setting the name of an absent item of an existing group creates the item.
  std::uint32_t setItemName(int group, int item, const String& name);
  std::uint32_t itemName(int group, int item, String& out) const;
  // Attribute A: the selected pane of a page. Attribute B: the page's value. Both 0xFFFF when new.
  std::uint32_t setItemAttributeA(int group, int item, std::uint16_t attribute);
  std::uint32_t itemAttributeA(int group, int item, std::uint16_t& out) const;
  std::uint32_t setItemAttributeB(int group, int item, std::uint16_t attribute);
  std::uint32_t itemAttributeB(int group, int item, std::uint16_t& out) const;
  int itemCount(int group) const;
  // The item number at `index` in ascending order within the group, or -1.
  int itemAt(int group, int index) const;
  std::uint32_t removeItem(int group, int item);

  // --- Elements ---

  // Appends an element, creating the group and the item when they are absent.
  std::uint32_t addElement(int group, int item, const StorageElement& element);
  std::uint32_t readElement(int group, int item, int index, StorageElement& out) const;
  // Replaces the element at `index` in place.
  std::uint32_t setElement(int group, int item, int index, const StorageElement& element);
  // Removes the element at `index`; the ones after it move up.
  std::uint32_t removeElement(int group, int item, int index);
  int elementCount(int group, int item) const;

  // --- Persistence ---

  // Which bank a load took the store from.
  enum class LoadedBank { None, First, Second };

  // Opens the flash and replaces the whole store with the first valid bank (bank 0, else
  // bank 1); with neither valid the store is empty. A loaded store whose demo mode record
  // starts with a non-zero byte keeps only that record and DemoKept. `flash` may be null: no
  // flash, an empty store, and saves that keep nothing.
  LoadedBank load(platform::FlashFile* flash);
  // Opens the flash for later saves, keeping the store as it is. False when it cannot be opened.
  bool useFlash(platform::FlashFile* flash);
  // Writes the whole store into both banks: each bank is erased, written, read back and only then
  // given its checksum, and everything is on the disk before the other bank is touched. The bank
  // a load would take now is written last: bank 1 first whenever bank 0 holds a store, bank 0
  // first when it does not. So a power loss at any moment leaves a complete bank that a load
  // takes, holding either the store the flash gave (or the last one saved) or the new one, never
  // an older one. StorageNotKept when the flash failed (nothing further is written after a
  // failure).
  std::uint32_t save();

  // For inspection and tests: the unit's accounting figure, and the bytes the store's flash image
  // takes.
  std::uint32_t accountedSize() const;
  std::uint32_t imageSize() const;
  // The bytes of the groups and records in the image, read without the store's mutex: only for a
  // reader that has stopped every task (a host thread inside the interrupt bracket, the device idle).
  std::uint32_t imageBytesWhileStopped() const { return image_; }
  // The bytes of one record's slot (none when the record or the slot is absent or empty), read
  // the same way, without the mutex, by a reader that has stopped every task. The view is valid
  // until the store next changes.
  std::span<const std::uint8_t> slotWhileStopped(int recordId, int slot) const;
  std::uint8_t resetFlag() const { return resetFlag_; }

  // Serialises the store into `image` (kImageBytes, the bytes after a bank's checksum word; the
  // unused tail stays 0xFF). False when it does not fit.
  bool writeImage(std::uint8_t* image) const;
  // Replaces the store with the one in `image` (kImageBytes). False, with the store left empty,
  // when the image is not a well-formed store.
  bool readImage(const std::uint8_t* image);
  // Empties the store.
  void clear();

 private:
  // Lock held for all of these.
  StorageGroup* findGroup(int group) const;
  StorageItem* findItem(int group, int item) const;
  // One field of a group or an item: set (StorageNotFound when it is absent) or read
  // (StorageOutOfRange when it is absent).
  template <class Value>
  std::uint32_t setGroupField(int group, Value StorageGroup::*field, Value value);
  template <class Value>
  std::uint32_t groupField(int group, Value StorageGroup::*field, Value& out) const;
  template <class Value>
  std::uint32_t setItemField(int group, int item, Value StorageItem::*field, Value value);
  template <class Value>
  std::uint32_t itemField(int group, int item, Value StorageItem::*field, Value& out) const;
  std::uint32_t createGroupLocked(int group, const String& name, StorageGroup*& out);
  std::uint32_t createItemLocked(int group, int item, StorageItem*& out);
  std::uint32_t setItemNameLocked(StorageItem& item, const String& name);
  bool fitsImage(std::int64_t growth) const;
  bool fitsRecords(std::int64_t growth) const;
  bool fitsGroups(std::int64_t growth) const;
  void removeRecordLocked(int recordId);
  void removeGroupLocked(int group);
  void clearLocked();
  bool readImageLocked(const std::uint8_t* image);
  bool writeBank(std::uint32_t bank, const std::uint8_t* image, std::uint32_t checksum);
  // Whether the bank at this address would load: its checksum holds and its image reads.
  bool bankLoads(std::uint32_t bank);

  std::int32_t currentGroup_ = -1;
  std::array<StorageGroup*, kGroups> groups_{};
  std::int16_t groupCount_ = 0;
  std::array<StorageRecord*, kRecordIds> records_{};
  std::int16_t recordCount_ = 0;
  // The unit's accounting figure.
  std::uint32_t accounted_ = 0;
  // Bytes of the flash image: the group part's header, the groups and the records.
  std::uint32_t image_ = 0;
  mutable Mutex mutex_;
  std::uint8_t resetFlag_ = 0;
  FlashMemory flash_;
};

// The one settings store of the device.
DataStorage& dataStorage();

}  // namespace r50

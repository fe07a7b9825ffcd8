/*
 * Keeps the unit's settings store in memory and in flash: records made of numbered slots of raw
 * bytes, and groups of items that hold fixed-size elements. Before anything changes, each change
 * is checked against two running totals. One is `accounted_`, the in-memory cost, tested against
 * kRecordLimit or kGroupLimit. The other is `image_`, the bytes the flash image would need, tested
 * against kImageBytes together with the six-byte header. `writeImage` lays out groups and then
 * records. `readImageLocked` rebuilds through the same create and store paths, so the totals come
 * out the same. `save` writes two banks in an order that always leaves one of them loadable.
 */
#include "storage/DataStorage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/Checksums.h"
#include "foundation/DataStream.h"
#include "storage/SettingsRecords.h"
#include "storage/StorageGroup.h"
#include "storage/StorageItem.h"
#include "storage/StorageRecord.h"

namespace r50 {

namespace {

// The image starts with u16 group count and u32 current group.
constexpr std::uint32_t kImageHeaderBytes = 6;

// Each validator accepts the half-open range 0 up to but not including its limit.
bool validRecordId(int id) { return id >= 0 && id < DataStorage::kRecordIds; }
bool validSlot(int slot) { return slot >= 0 && slot < DataStorage::kSlots; }
bool validGroup(int group) { return group >= 0 && group < DataStorage::kGroups; }
bool validItem(int item) { return item >= 0 && item < DataStorage::kItems; }

// Bytes of a name's markup text in the flash image (without its terminating zero); -1 when the
// heap cannot hold the conversion or the text is too long for its u16 length field. A name may
// hold characters of code 0: they are written too, so the count is not where the first zero is.
std::int32_t markupBytes(const String& name) {
  // An empty name needs no markup and takes no bytes in the image.
  if (name.isEmpty()) return 0;
  SharedArray<char> markup = name.toMarkup();
  if (markup.isNull()) return -1;
  // The markup's size includes its terminating zero, which the image does not store.
  const std::size_t bytes = markup.size() - 1;
  return bytes <= 0xFFFF ? static_cast<std::int32_t>(bytes) : -1;
}

}  // namespace

DataStorage::DataStorage() = default;

// Frees every record and group through `clearLocked`, without taking the mutex.
DataStorage::~DataStorage() { clearLocked(); }

// The header counts against the limit too. For example, with `image_` at 100 and a growth of 20,
// the check needs 126 ≤ kImageBytes. A negative growth can only pass while the current image fits.
bool DataStorage::fitsImage(std::int64_t growth) const {
  return kImageHeaderBytes + static_cast<std::int64_t>(image_) + growth <=
         static_cast<std::int64_t>(kImageBytes);
}

// Records and groups both draw on the one `accounted_` total, so each one uses up room under the
// other's limit.
bool DataStorage::fitsRecords(std::int64_t growth) const {
  return static_cast<std::int64_t>(accounted_) + growth <= static_cast<std::int64_t>(kRecordLimit);
}

// Like `fitsRecords`, but measured against kGroupLimit.
bool DataStorage::fitsGroups(std::int64_t growth) const {
  return static_cast<std::int64_t>(accounted_) + growth <= static_cast<std::int64_t>(kGroupLimit);
}

// --- Records ---

std::uint32_t DataStorage::store(int recordId, int slot, const std::uint8_t* data,
                                 std::size_t length) {
  // Arguments are checked before the mutex is taken, so a bad id or slot never waits on the lock.
  if (!validRecordId(recordId)) return StorageBadRecord;
  if (!validSlot(slot)) return StorageBadSlot;
  // A slot's length is an i16; nothing that long fits a bank anyway.
  if (length > static_cast<std::size_t>(kImageBytes) || (data == nullptr && length != 0)) {
    return StorageOutOfRange;
  }
  Mutex::Guard guard(mutex_);
  StorageRecord* record = records_[static_cast<std::size_t>(recordId)];
  const auto newLength = static_cast<std::int16_t>(length);

  // What the store grows by, in the accounting and in the image.
  std::int64_t accountedGrowth = 0;
  std::int64_t imageGrowth = 0;
  // The slot already exists, so only its size changes.
  if (record != nullptr && slot < record->slotCount()) {
    const StorageSlot& existing = record->slot(slot);
    // Identical contents return early with no change at all, and that includes the demo-mode reset
    // flag below.
    if (existing.length == newLength &&
        (length == 0 || std::memcmp(existing.buffer.data(), data, length) == 0)) {
      return StorageOk;
    }
    // The accounting grows only when the new length goes beyond the slot's capacity, and it never
    // shrinks. With a capacity of 16, a length of 20 adds 4 and a length of 10 adds 0. The image
    // follows the length exactly, so going from 16 to 10 gives −6.
    accountedGrowth = std::max<std::int64_t>(0, static_cast<std::int64_t>(length) - existing.capacity());
    imageGrowth = static_cast<std::int64_t>(length) - existing.length;
  } else {
    // Every slot between the current count and `slot` is created too. A record with 2 slots that
    // stores slot 4 gains 3 slots, costing 3 × kSlotCost + length in the accounting (plus
    // kBaseCost for a new record) and 3 × kSlotHeaderBytes + length in the image.
    const int oldCount = record != nullptr ? record->slotCount() : 0;
    accountedGrowth = StorageRecord::kSlotCost * static_cast<std::int64_t>(slot + 1 - oldCount) +
                      static_cast<std::int64_t>(length) + (record == nullptr ? StorageRecord::kBaseCost : 0);
    imageGrowth = StorageRecord::kSlotHeaderBytes * static_cast<std::int64_t>(slot + 1 - oldCount) +
                  static_cast<std::int64_t>(length);
  }
  if (!fitsRecords(accountedGrowth) || !fitsImage(imageGrowth)) return StorageOutOfRange;

  // Everything that can fail is done before anything changes.
  StorageRecord* created = nullptr;
  if (record == nullptr) {
    created = new StorageRecord;
    if (created == nullptr) return StorageOutOfRange;
  }
  StorageRecord& target = record != nullptr ? *record : *created;
  SharedArray<std::uint8_t> buffer;
  // A slot whose capacity is large enough keeps its buffer, so shrinking or equal-size stores
  // allocate nothing.
  if (slot < target.slotCount() && target.slot(slot).capacity() >= length) {
    buffer = target.slot(slot).buffer;
  } else if (length != 0) {
    buffer = SharedArray<std::uint8_t>::make(length);
    if (buffer.isNull()) {
      delete created;
      return StorageOutOfRange;
    }
  }
  // Growing the slot table is the last step that can fail. A record made for this call is freed,
  // so no half-made record stays in `records_`.
  if (!target.growTo(slot + 1)) {
    delete created;
    return StorageOutOfRange;
  }

  StorageSlot& s = target.slot(slot);
  s.buffer = buffer;
  if (length != 0) std::memcpy(s.buffer.data(), data, length);
  s.length = newLength;
  if (created != nullptr) {
    records_[static_cast<std::size_t>(recordId)] = created;
    ++recordCount_;
  }
  // The growths are added as signed 64-bit values before the cast, so a negative image growth
  // lowers `image_` correctly.
  accounted_ = static_cast<std::uint32_t>(accounted_ + accountedGrowth);
  image_ = static_cast<std::uint32_t>(image_ + imageGrowth);
  // A nonzero first byte in slot 0 of the demo-mode record marks the store, and `load` then keeps
  // only the demo records.
  if (recordId == SettingsRecord::DemoMode && slot == 0 && length != 0 && data[0] != 0) {
    resetFlag_ = kResetFlag;
  }
  return StorageOk;
}

// Takes no lock, so the caller must make sure nothing changes the store meanwhile. A missing
// record or slot gives an empty span, and a negative length is clamped to 0.
std::span<const std::uint8_t> DataStorage::slotWhileStopped(int recordId, int slot) const {
  if (!validRecordId(recordId) || !validSlot(slot)) return {};
  const StorageRecord* record = records_[static_cast<std::size_t>(recordId)];
  if (record == nullptr || slot >= record->slotCount()) return {};
  const StorageSlot& s = record->slot(slot);
  return {s.buffer.data(), static_cast<std::size_t>(std::max<std::int16_t>(s.length, 0))};
}

// The caller gets a fresh copy, so later stores never change what it holds. A missing record gives
// StorageOutOfRange, while a bad, absent or empty slot gives StorageBadRecord.
std::uint32_t DataStorage::read(int recordId, int slot, SharedArray<std::uint8_t>& out) const {
  if (!validRecordId(recordId)) return StorageOutOfRange;
  Mutex::Guard guard(mutex_);
  const StorageRecord* record = records_[static_cast<std::size_t>(recordId)];
  if (record == nullptr) return StorageOutOfRange;
  if (!validSlot(slot) || slot >= record->slotCount() || record->slot(slot).length == 0) {
    return StorageBadRecord;
  }
  const StorageSlot& s = record->slot(slot);
  SharedArray<std::uint8_t> copy = SharedArray<std::uint8_t>::make(static_cast<std::size_t>(s.length));
  if (copy.isNull()) return StorageOutOfRange;
  std::memcpy(copy.data(), s.buffer.data(), static_cast<std::size_t>(s.length));
  out = copy;
  return StorageOk;
}

void DataStorage::remove(int recordId) {
  if (!validRecordId(recordId)) return;
  Mutex::Guard guard(mutex_);
  removeRecordLocked(recordId);
}

// The caller must hold `mutex_`, and the id must already be valid.
void DataStorage::removeRecordLocked(int recordId) {
  StorageRecord*& record = records_[static_cast<std::size_t>(recordId)];
  if (record == nullptr) return;
  // Exactly what the record was counted with, so that storing and removing never drifts.
  accounted_ -= record->accountedSize();
  image_ -= record->imageSize();
  delete record;
  record = nullptr;
  --recordCount_;
}


// --- Groups ---

StorageGroup* DataStorage::findGroup(int group) const {
  // A number out of range counts as a missing group, so callers need only one null check.
  return validGroup(group) ? groups_[static_cast<std::size_t>(group)] : nullptr;
}

StorageItem* DataStorage::findItem(int group, int item) const {
  const StorageGroup* g = findGroup(group);
  return g != nullptr && validItem(item) ? g->items[static_cast<std::size_t>(item)] : nullptr;
}

std::uint32_t DataStorage::createGroupLocked(int group, const String& name, StorageGroup*& out) {
  // The accounting below counts the name's characters, while the image counts its markup bytes.
  const std::int32_t nameBytes = markupBytes(name);
  if (nameBytes < 0) return StorageOutOfRange;
  const std::int64_t accountedGrowth = StorageGroup::kCost + name.length();
  const std::int64_t imageGrowth = StorageGroup::kHeaderBytes + nameBytes;
  if (!fitsGroups(accountedGrowth) || !fitsImage(imageGrowth)) return StorageOutOfRange;
  auto* created = new StorageGroup;
  if (created == nullptr) return StorageOutOfRange;
  created->name = name;
  // A copy shorter than the source means the string could not be copied, and the new group is
  // dropped before it is entered.
  if (created->name.length() != name.length()) {
    delete created;
    return StorageOutOfRange;
  }
  created->nameBytes = static_cast<std::uint16_t>(nameBytes);
  groups_[static_cast<std::size_t>(group)] = created;
  ++groupCount_;
  accounted_ = static_cast<std::uint32_t>(accounted_ + accountedGrowth);
  image_ = static_cast<std::uint32_t>(image_ + imageGrowth);
  out = created;
  return StorageOk;
}

std::uint32_t DataStorage::setGroupName(int group, const String& name) {
  if (!validGroup(group)) return StorageOutOfRange;
  Mutex::Guard guard(mutex_);
  StorageGroup* g = findGroup(group);
  // Naming a group that does not exist creates it.
  if (g == nullptr) return createGroupLocked(group, name, g);
  const std::int32_t nameBytes = markupBytes(name);
  if (nameBytes < 0) return StorageOutOfRange;
  const std::int64_t accountedGrowth = name.length() - g->name.length();
  const std::int64_t imageGrowth = nameBytes - g->nameBytes;
  // A shorter name skips the accounting check because it only gives room back. The image check
  // always runs, and a negative growth passes it.
  if ((accountedGrowth > 0 && !fitsGroups(accountedGrowth)) || !fitsImage(imageGrowth)) {
    return StorageOutOfRange;
  }
  String copy(name);
  if (copy.length() != name.length()) return StorageOutOfRange;
  g->name = std::move(copy);
  g->nameBytes = static_cast<std::uint16_t>(nameBytes);
  accounted_ = static_cast<std::uint32_t>(accounted_ + accountedGrowth);
  image_ = static_cast<std::uint32_t>(image_ + imageGrowth);
  return StorageOk;
}

std::uint32_t DataStorage::groupName(int group, String& out) const {
  Mutex::Guard guard(mutex_);
  const StorageGroup* g = findGroup(group);
  if (g == nullptr) return StorageOutOfRange;
  out = g->name;
  return StorageOk;
}

template <class Value>
std::uint32_t DataStorage::setGroupField(int group, Value StorageGroup::*field, Value value) {
  if (!validGroup(group)) return StorageOutOfRange;
  Mutex::Guard guard(mutex_);
  StorageGroup* g = findGroup(group);
  // The setters report a missing group as StorageNotFound, while the getters below report
  // StorageOutOfRange.
  if (g == nullptr) return StorageNotFound;
  g->*field = value;
  return StorageOk;
}

template <class Value>
std::uint32_t DataStorage::groupField(int group, Value StorageGroup::*field, Value& out) const {
  Mutex::Guard guard(mutex_);
  const StorageGroup* g = findGroup(group);
  if (g == nullptr) return StorageOutOfRange;
  out = g->*field;
  return StorageOk;
}

template <class Value>
std::uint32_t DataStorage::setItemField(int group, int item, Value StorageItem::*field,
                                        Value value) {
  if (!validGroup(group) || !validItem(item)) return StorageOutOfRange;
  Mutex::Guard guard(mutex_);
  StorageItem* target = findItem(group, item);
  if (target == nullptr) return StorageNotFound;
  target->*field = value;
  return StorageOk;
}

template <class Value>
std::uint32_t DataStorage::itemField(int group, int item, Value StorageItem::*field,
                                     Value& out) const {
  Mutex::Guard guard(mutex_);
  const StorageItem* target = findItem(group, item);
  if (target == nullptr) return StorageOutOfRange;
  out = target->*field;
  return StorageOk;
}

std::uint32_t DataStorage::setGroupAttribute(int group, std::uint16_t attribute) {
  return setGroupField(group, &StorageGroup::attribute, attribute);
}

std::uint32_t DataStorage::groupAttribute(int group, std::uint16_t& out) const {
  return groupField(group, &StorageGroup::attribute, out);
}

std::uint32_t DataStorage::setGroupValue(int group, std::int32_t value) {
  return setGroupField(group, &StorageGroup::value, value);
}

std::uint32_t DataStorage::groupValue(int group, std::int32_t& out) const {
  return groupField(group, &StorageGroup::value, out);
}

int DataStorage::groupCount() const {
  Mutex::Guard guard(mutex_);
  return groupCount_;
}

int DataStorage::groupAt(int index) const {
  Mutex::Guard guard(mutex_);
  for (int group = 0; group < kGroups; ++group) {
    // Counts only the groups that exist, in number order. With groups 2, 5 and 9, index 1 gives 5
    // and index 3 gives −1.
    if (groups_[static_cast<std::size_t>(group)] != nullptr && index-- == 0) return group;
  }
  return -1;
}

int DataStorage::groupIndex(int group) const {
  Mutex::Guard guard(mutex_);
  if (findGroup(group) == nullptr) return -1;
  int index = 0;
  // This is the inverse of `groupAt`: with groups 2, 5 and 9, group 9 gives index 2.
  for (int g = 0; g < group; ++g) index += groups_[static_cast<std::size_t>(g)] != nullptr ? 1 : 0;
  return index;
}

std::uint32_t DataStorage::removeGroup(int group) {
  Mutex::Guard guard(mutex_);
  if (findGroup(group) == nullptr) return StorageOutOfRange;
  removeGroupLocked(group);
  return StorageOk;
}

void DataStorage::removeGroupLocked(int group) {
  StorageGroup*& g = groups_[static_cast<std::size_t>(group)];
  if (g == nullptr) return;
  // Subtracts the sizes the group reports for itself, which keeps the totals in step with how it
  // was counted.
  accounted_ -= g->accountedSize();
  image_ -= g->imageSize();
  delete g;
  g = nullptr;
  --groupCount_;
}

void DataStorage::removeAllGroups() {
  Mutex::Guard guard(mutex_);
  for (int group = 0; group < kGroups; ++group) removeGroupLocked(group);
  // Records stay. Only the groups go, and the current group is reset to none.
  currentGroup_ = -1;
}

std::int32_t DataStorage::currentGroup() const {
  Mutex::Guard guard(mutex_);
  return currentGroup_;
}

std::uint32_t DataStorage::setCurrentGroup(std::int32_t group) {
  // −1 means no current group. Any other valid number is taken without checking that the group
  // exists.
  if (group != -1 && !validGroup(group)) return StorageOutOfRange;
  Mutex::Guard guard(mutex_);
  currentGroup_ = group;
  return StorageOk;
}

// --- Items ---

std::uint32_t DataStorage::createItemLocked(int group, int item, StorageItem*& out) {
  StorageGroup* g = findGroup(group);
  const bool newGroup = g == nullptr;
  // A missing group is created here with an empty name. The check covers both costs at once, so
  // neither part is made when they do not fit together.
  const std::int64_t accountedGrowth = StorageItem::kCost + (newGroup ? StorageGroup::kCost : 0);
  const std::int64_t imageGrowth = StorageItem::kHeaderBytes + (newGroup ? StorageGroup::kHeaderBytes : 0);
  if (!fitsGroups(accountedGrowth) || !fitsImage(imageGrowth)) return StorageOutOfRange;
  auto* created = new StorageItem;
  if (created == nullptr) return StorageOutOfRange;
  // `createGroupLocked` adds the group's own cost to the totals, and the item's cost is added
  // after it succeeds.
  if (newGroup && createGroupLocked(group, String(), g) != StorageOk) {
    delete created;
    return StorageOutOfRange;
  }
  g->items[static_cast<std::size_t>(item)] = created;
  ++g->itemCount;
  accounted_ += StorageItem::kCost;
  image_ += StorageItem::kHeaderBytes;
  out = created;
  return StorageOk;
}

std::uint32_t DataStorage::createItem(int group, int item) {
  if (!validGroup(group) || !validItem(item)) return StorageOutOfRange;
  Mutex::Guard guard(mutex_);
  StorageItem* existing = findItem(group, item);
  // Creating an item that already exists succeeds and changes nothing.
  if (existing != nullptr) return StorageOk;
  return createItemLocked(group, item, existing);
}

std::uint32_t DataStorage::setItemNameLocked(StorageItem& item, const String& name) {
  const std::int32_t nameBytes = markupBytes(name);
  if (nameBytes < 0) return StorageOutOfRange;
  // An item's name counts only in the image. The accounting is left alone.
  if (!fitsImage(nameBytes - item.nameBytes)) return StorageOutOfRange;
  String copy(name);
  if (copy.length() != name.length()) return StorageOutOfRange;
  item.name = std::move(copy);
  // The old `nameBytes` is still in place here, so the difference is taken before it is replaced.
  image_ = static_cast<std::uint32_t>(image_ + nameBytes - item.nameBytes);
  item.nameBytes = static_cast<std::uint16_t>(nameBytes);
  return StorageOk;
}

std::uint32_t DataStorage::setItemName(int group, int item, const String& name) {
  if (!validGroup(group) || !validItem(item)) return StorageOutOfRange;
  Mutex::Guard guard(mutex_);
  // The group must already exist, but the item is created when it is missing.
  if (findGroup(group) == nullptr) return StorageNotFound;
  StorageItem* target = findItem(group, item);
  const bool created = target == nullptr;
  if (created && createItemLocked(group, item, target) != StorageOk) return StorageOutOfRange;
  const std::uint32_t result = setItemNameLocked(*target, name);
  // Undoes exactly what `createItemLocked` added to the group and the totals. The group itself
  // existed beforehand and stays.
  if (result != StorageOk && created) {
    // The name did not fit: the item it would have named is not kept either.
    StorageGroup& g = *findGroup(group);
    g.items[static_cast<std::size_t>(item)] = nullptr;
    --g.itemCount;
    accounted_ -= StorageItem::kCost;
    image_ -= target->imageSize();
    delete target;
  }
  return result;
}

std::uint32_t DataStorage::itemName(int group, int item, String& out) const {
  Mutex::Guard guard(mutex_);
  const StorageItem* target = findItem(group, item);
  if (target == nullptr) return StorageOutOfRange;
  out = target->name;
  return StorageOk;
}

std::uint32_t DataStorage::setItemAttributeA(int group, int item, std::uint16_t attribute) {
  return setItemField(group, item, &StorageItem::attributeA, attribute);
}

std::uint32_t DataStorage::itemAttributeA(int group, int item, std::uint16_t& out) const {
  return itemField(group, item, &StorageItem::attributeA, out);
}

std::uint32_t DataStorage::setItemAttributeB(int group, int item, std::uint16_t attribute) {
  return setItemField(group, item, &StorageItem::attributeB, attribute);
}

std::uint32_t DataStorage::itemAttributeB(int group, int item, std::uint16_t& out) const {
  return itemField(group, item, &StorageItem::attributeB, out);
}

int DataStorage::itemCount(int group) const {
  Mutex::Guard guard(mutex_);
  const StorageGroup* g = findGroup(group);
  return g != nullptr ? g->itemCount : 0;
}

int DataStorage::itemAt(int group, int index) const {
  Mutex::Guard guard(mutex_);
  const StorageGroup* g = findGroup(group);
  if (g == nullptr) return -1;
  for (int item = 0; item < kItems; ++item) {
    // Works like `groupAt`, over the item slots of one group.
    if (g->items[static_cast<std::size_t>(item)] != nullptr && index-- == 0) return item;
  }
  return -1;
}

std::uint32_t DataStorage::removeItem(int group, int item) {
  Mutex::Guard guard(mutex_);
  StorageItem* target = findItem(group, item);
  if (target == nullptr) return StorageOutOfRange;
  StorageGroup& g = *findGroup(group);
  g.items[static_cast<std::size_t>(item)] = nullptr;
  --g.itemCount;
  accounted_ -= StorageItem::kCost;
  image_ -= target->imageSize();
  delete target;
  return StorageOk;
}

// --- Elements ---

std::uint32_t DataStorage::addElement(int group, int item, const StorageElement& element) {
  if (!validGroup(group) || !validItem(item)) return StorageOutOfRange;
  Mutex::Guard guard(mutex_);
  StorageItem* target = findItem(group, item);
  // A full item refuses more elements before anything is created.
  if (target != nullptr && target->elementCount >= kElements) return StorageOutOfRange;
  const bool created = target == nullptr;
  // The element must fit together with the group and the item it may create.
  std::int64_t creation = 0;
  // Elements count only in the image. An item, and possibly a group, that the element would create
  // must fit together with it, so nothing is made when the whole does not fit.
  if (created) creation = StorageItem::kHeaderBytes + (findGroup(group) == nullptr ? StorageGroup::kHeaderBytes : 0);
  if (!fitsImage(creation + StorageElement::kImageBytes)) return StorageOutOfRange;
  if (created && createItemLocked(group, item, target) != StorageOk) return StorageOutOfRange;
  target->elements[static_cast<std::size_t>(target->elementCount++)] = element;
  image_ += StorageElement::kImageBytes;
  return StorageOk;
}

std::uint32_t DataStorage::readElement(int group, int item, int index, StorageElement& out) const {
  Mutex::Guard guard(mutex_);
  const StorageItem* target = findItem(group, item);
  if (target == nullptr || index < 0 || index >= target->elementCount) return StorageOutOfRange;
  out = target->elements[static_cast<std::size_t>(index)];
  return StorageOk;
}

std::uint32_t DataStorage::setElement(int group, int item, int index, const StorageElement& element) {
  Mutex::Guard guard(mutex_);
  StorageItem* target = findItem(group, item);
  if (target == nullptr || index < 0 || index >= target->elementCount) return StorageOutOfRange;
  target->elements[static_cast<std::size_t>(index)] = element;
  return StorageOk;
}

std::uint32_t DataStorage::removeElement(int group, int item, int index) {
  Mutex::Guard guard(mutex_);
  StorageItem* target = findItem(group, item);
  if (target == nullptr || index < 0 || index >= target->elementCount) return StorageOutOfRange;
  auto first = target->elements.begin() + index;
  // The later elements move down one place, and the last occupied entry is then reset to an empty
  // element.
  std::move(first + 1, target->elements.begin() + target->elementCount, first);
  target->elements[static_cast<std::size_t>(--target->elementCount)] = StorageElement{};
  image_ -= StorageElement::kImageBytes;
  return StorageOk;
}

int DataStorage::elementCount(int group, int item) const {
  Mutex::Guard guard(mutex_);
  const StorageItem* target = findItem(group, item);
  return target != nullptr ? target->elementCount : 0;
}

// --- The whole store ---

std::uint32_t DataStorage::accountedSize() const {
  Mutex::Guard guard(mutex_);
  return accounted_;
}

std::uint32_t DataStorage::imageSize() const {
  Mutex::Guard guard(mutex_);
  // The header counts toward the size.
  return kImageHeaderBytes + image_;
}

void DataStorage::clear() {
  Mutex::Guard guard(mutex_);
  clearLocked();
}

void DataStorage::clearLocked() {
  for (int id = 0; id < kRecordIds; ++id) removeRecordLocked(id);
  for (int group = 0; group < kGroups; ++group) removeGroupLocked(group);
  // The removals above bring the totals back down. Setting them to 0 afterwards also clears the
  // reset flag and the current group.
  currentGroup_ = -1;
  accounted_ = 0;
  image_ = 0;
  resetFlag_ = 0;
}

// --- Persistence ---

namespace {

std::uint32_t readLittleEndian32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The checksum word of a bank: the bitwise NOT of the byte sum of the image after it.
std::uint32_t imageChecksum(const std::uint8_t* image) {
  // Covers the whole image area, including the erased tail.
  return ~byteSum(image, static_cast<std::int32_t>(DataStorage::kImageBytes));
}

bool writeName(DataStream& out, const String& name, std::uint16_t nameBytes) {
  if (!out.writeU16(nameBytes)) return false;
  // An empty name is written as its zero length only.
  if (nameBytes == 0) return true;
  SharedArray<char> markup = name.toMarkup();
  // Exactly `nameBytes` bytes of markup are written, without the terminating zero.
  return !markup.isNull() && out.writeBytes(markup.data(), nameBytes);
}

// Reads a bank's image front to back. Every read checks that the image holds the bytes; a read
// that does not fit fails and leaves the position where it was.
class ImageReader {
 public:
  ImageReader(const std::uint8_t* image, std::uint32_t size) : image_(image), size_(size) {}

  bool u16(std::uint16_t& value) {
    const std::uint8_t* p = take(2);
    if (p == nullptr) return false;
    value = static_cast<std::uint16_t>(p[0] | p[1] << 8);
    return true;
  }
  bool u32(std::uint32_t& value) {
    const std::uint8_t* p = take(4);
    if (p == nullptr) return false;
    value = readLittleEndian32(p);
    return true;
  }
  // The next `count` bytes, or null when the image ends first.
  const std::uint8_t* take(std::uint32_t count) {
    // Written as a subtraction so that a large count cannot overflow. `position_` never passes
    // `size_`.
    if (count > size_ - position_) return nullptr;
    const std::uint8_t* p = image_ + position_;
    position_ += count;
    return p;
  }
  // A u16 length and that many bytes of markup text.
  bool name(String& out) {
    std::uint16_t n = 0;
    if (!u16(n)) return false;
    const std::uint8_t* bytes = take(n);
    if (bytes == nullptr) return false;
    // The string is built from a length, so a character of code 0 in the name survives.
    out = String(reinterpret_cast<const char*>(bytes), n);
    return true;
  }

 private:
  const std::uint8_t* image_;
  std::uint32_t size_;
  std::uint32_t position_ = 0;
};

}  // namespace

bool DataStorage::writeImage(std::uint8_t* image) const {
  Mutex::Guard guard(mutex_);
  // The unused tail takes the erased value, so the record loop on reading stops at an all-ones
  // header.
  std::fill(image, image + kImageBytes, FlashMemory::kErased);
  DataStream out;
  if (!out.setBuffer(image, static_cast<std::int32_t>(kImageBytes))) return false;
  bool ok = out.writeU16(static_cast<std::uint16_t>(groupCount_)) &&
            out.writeU32(static_cast<std::uint32_t>(currentGroup_));
  for (int number = 0; ok && number < kGroups; ++number) {
    const StorageGroup* group = groups_[static_cast<std::size_t>(number)];
    if (group == nullptr) continue;
    // Each group is written as number u32, item count u16, value u32, name, attribute u16,
    // followed by its items.
    ok = out.writeU32(static_cast<std::uint32_t>(number)) &&
         out.writeU16(static_cast<std::uint16_t>(group->itemCount)) &&
         out.writeU32(static_cast<std::uint32_t>(group->value)) &&
         writeName(out, group->name, group->nameBytes) && out.writeU16(group->attribute);
    for (int i = 0; ok && i < kItems; ++i) {
      const StorageItem* item = group->items[static_cast<std::size_t>(i)];
      if (item == nullptr) continue;
      // Each item is written as number u32, attribute A u16, name, attribute B u16, element count
      // u16, followed by its elements, each as raw data and two u32 values.
      ok = out.writeU32(static_cast<std::uint32_t>(i)) && out.writeU16(item->attributeA) &&
           writeName(out, item->name, item->nameBytes) && out.writeU16(item->attributeB) &&
           out.writeU16(static_cast<std::uint16_t>(item->elementCount));
      for (int e = 0; ok && e < item->elementCount; ++e) {
        const StorageElement& element = item->elements[static_cast<std::size_t>(e)];
        ok = out.writeBytes(element.data.data(), element.data.size()) &&
             out.writeU32(element.first) && out.writeU32(element.second);
      }
    }
  }
  for (int id = 0; ok && id < kRecordIds; ++id) {
    const StorageRecord* record = records_[static_cast<std::size_t>(id)];
    if (record == nullptr) continue;
    for (int slot = 0; ok && slot < record->slotCount(); ++slot) {
      const StorageSlot& s = record->slot(slot);
      // Each slot is written as record id u32, slot u16, length u16, then its bytes. Slots are
      // written even when empty.
      ok = out.writeU32(static_cast<std::uint32_t>(id)) &&
           out.writeU16(static_cast<std::uint16_t>(slot)) &&
           out.writeU16(static_cast<std::uint16_t>(s.length)) &&
           out.writeBytes(s.buffer.data(), static_cast<std::size_t>(s.length));
    }
  }
  return ok;
}

bool DataStorage::readImage(const std::uint8_t* image) {
  Mutex::Guard guard(mutex_);
  return readImageLocked(image);
}

bool DataStorage::readImageLocked(const std::uint8_t* image) {
  // Starts from an empty store. On any failure `fail` empties it again, so a bad image never
  // leaves part of a store behind.
  clearLocked();
  ImageReader in(image, kImageBytes);
  const auto fail = [this] {
    clearLocked();
    return false;
  };

  std::uint16_t groupCount = 0;
  std::uint32_t current = 0;
  if (!in.u16(groupCount) || !in.u32(current)) return fail();
  const auto currentGroup = static_cast<std::int32_t>(current);
  // More groups than kGroups, or a current group out of range, marks the whole image as bad.
  if (groupCount > kGroups || (currentGroup != -1 && !validGroup(currentGroup))) return fail();
  currentGroup_ = currentGroup;

  for (int g = 0; g < groupCount; ++g) {
    std::uint32_t number = 0, value = 0;
    std::uint16_t itemCount = 0, attribute = 0;
    String name;
    if (!in.u32(number) || !in.u16(itemCount) || !in.u32(value) || !in.name(name) ||
        !in.u16(attribute)) {
      return fail();
    }
    // A group number that is out of range or appears twice fails the image.
    if (number >= kGroups || groups_[number] != nullptr || itemCount > kItems) return fail();
    StorageGroup* group = nullptr;
    // Groups and items are built through the normal create paths, so `accounted_` and `image_`
    // come out as if they had been made one by one.
    if (createGroupLocked(static_cast<int>(number), name, group) != StorageOk) return fail();
    group->value = static_cast<std::int32_t>(value);
    group->attribute = attribute;
    for (int i = 0; i < itemCount; ++i) {
      std::uint32_t itemNumber = 0;
      std::uint16_t attributeA = 0, attributeB = 0, elementCount = 0;
      String itemName;
      if (!in.u32(itemNumber) || !in.u16(attributeA) || !in.name(itemName) || !in.u16(attributeB) ||
          !in.u16(elementCount)) {
        return fail();
      }
      if (itemNumber >= kItems || group->items[itemNumber] != nullptr || elementCount > kElements) {
        return fail();
      }
      StorageItem* item = nullptr;
      if (createItemLocked(static_cast<int>(number), static_cast<int>(itemNumber), item) != StorageOk ||
          setItemNameLocked(*item, itemName) != StorageOk) {
        return fail();
      }
      item->attributeA = attributeA;
      item->attributeB = attributeB;
      for (int e = 0; e < elementCount; ++e) {
        StorageElement element;
        const std::uint8_t* data = in.take(static_cast<std::uint32_t>(element.data.size()));
        // Each element is checked against the image limit, like `addElement` but without the
        // accounting.
        if (data == nullptr || !in.u32(element.first) || !in.u32(element.second) ||
            !fitsImage(StorageElement::kImageBytes)) {
          return fail();
        }
        std::memcpy(element.data.data(), data, element.data.size());
        item->elements[static_cast<std::size_t>(item->elementCount++)] = element;
        image_ += StorageElement::kImageBytes;
      }
    }
  }

  // The records follow until a header that names no record (an erased one reads 0xFFFFFFFF) or
  // the end of the bank: nothing beyond the bank belongs to it.
  for (;;) {
    std::uint32_t id = 0;
    std::uint16_t slot = 0, length = 0;
    if (!in.u32(id) || !in.u16(slot) || !in.u16(length)) break;
    // An unknown id or slot ends the records without failing, and everything read so far is kept.
    if (id >= static_cast<std::uint32_t>(kRecordIds) || slot >= kSlots) break;
    const std::uint8_t* bytes = in.take(length);
    if (bytes == nullptr) return fail();
    // Going through `store` keeps the totals and can set the demo-mode reset flag.
    if (store(static_cast<int>(id), slot, bytes, length) != StorageOk) return fail();
  }
  return true;
}

DataStorage::LoadedBank DataStorage::load(platform::FlashFile* flash) {
  Mutex::Guard guard(mutex_);
  clearLocked();
  flash_.open(flash);
  LoadedBank loaded = LoadedBank::None;
  SharedArray<std::uint8_t> bank = SharedArray<std::uint8_t>::make(kBankBytes);
  if (bank.isNull()) return loaded;
  // Bank 0 is tried first. A bank with a bad checksum or an unreadable image is skipped, and
  // `readImageLocked` has already emptied the store before bank 1 is tried.
  for (std::uint32_t b = 0; b < 2 && loaded == LoadedBank::None; ++b) {
    flash_.read(b * kBankBytes, bank.data(), kBankBytes);
    // The first four bytes hold the checksum word, and the image starts after them.
    if (readLittleEndian32(bank.data()) != imageChecksum(bank.data() + 4)) continue;
    if (readImageLocked(bank.data() + 4)) loaded = b == 0 ? LoadedBank::First : LoadedBank::Second;
  }
  // The flag was set while the DemoMode record was loaded, so every other record is dropped and
  // only the two demo records stay.
  if (resetFlag_ != 0) {
    // A unit in demo mode starts from the factory settings every time.
    for (int id = 0; id < kRecordIds; ++id) {
      if (id != SettingsRecord::DemoMode && id != SettingsRecord::DemoKept) removeRecordLocked(id);
    }
  }
  return loaded;
}

bool DataStorage::useFlash(platform::FlashFile* flash) {
  Mutex::Guard guard(mutex_);
  return flash_.open(flash);
}

std::uint32_t DataStorage::save() {
  Mutex::Guard guard(mutex_);
  SharedArray<std::uint8_t> image = SharedArray<std::uint8_t>::make(kImageBytes);
  // Failing to allocate the image buffer counts as not kept, and neither bank is touched.
  if (image.isNull()) return StorageNotKept;
  // The operations refuse whatever would not fit, so this holds; a store that somehow did not
  // fit is never written, and both banks stay as they were.
  if (!writeImage(image.data())) return StorageOutOfRange;
  // The image is built before the flash is checked, so a store that does not fit shows as
  // StorageOutOfRange even without flash.
  if (!flash_.isOpen()) return StorageNotKept;
  const std::uint32_t checksum = imageChecksum(image.data());
  // One bank is touched only once the other is complete on the disk, and the bank a load would
  // take now is written last: a load takes bank 0 whenever it holds a store, so then bank 1 goes
  // first, whatever bank 1 holds (the same store, an older one left by a save cut short, or
  // nothing). Until bank 1 is complete a power loss leaves bank 0, the store the unit runs; after
  // it bank 1, the new one. Never a store older than both.
  const bool firstLoads = bankLoads(0);
  // When bank 0 loads, the order is 1 then 0. Otherwise it is 0 then 1.
  const std::uint32_t order[2] = {firstLoads ? 1u : 0u, firstLoads ? 0u : 1u};
  for (std::uint32_t b : order) {
    if (!writeBank(b * kBankBytes, image.data(), checksum)) return StorageNotKept;
  }
  return StorageOk;
}

bool DataStorage::bankLoads(std::uint32_t bank) {
  SharedArray<std::uint8_t> bytes = SharedArray<std::uint8_t>::make(kBankBytes);
  if (bytes.isNull()) return false;
  // `bank` is a byte offset. `save` calls this only for bank 0, at offset 0.
  flash_.read(bank, bytes.data(), kBankBytes);
  if (readLittleEndian32(bytes.data()) != imageChecksum(bytes.data() + 4)) return false;
  // A separate store checks the image, so this store's contents and totals stay untouched.
  DataStorage probe;
  return probe.readImage(bytes.data() + 4);
}

bool DataStorage::writeBank(std::uint32_t bank, const std::uint8_t* image, std::uint32_t checksum) {
  // Erasing takes the old checksum word away first, so from here on the bank is invalid until
  // its new checksum is written; the erase is on the disk before any new byte.
  for (std::uint32_t sector = 0; sector < kBankBytes; sector += FlashMemory::kSectorSize) {
    // `bank` is the bank's byte offset, and the erase runs over each sector in turn.
    if (!flash_.eraseSector(bank + sector)) return false;
  }
  if (!flash_.flush()) return false;
  // Only the used bytes are written. The comparison below then confirms that the erased rest of
  // the flash matches the rest of the image.
  const std::uint32_t used = kImageHeaderBytes + image_;
  if (!flash_.write(bank + 4, image, used) || !flash_.flush()) return false;
  // The checksum vouches for what the flash holds, so it is written only once the flash is seen
  // to hold exactly the image.
  SharedArray<std::uint8_t> check = SharedArray<std::uint8_t>::make(kImageBytes);
  if (check.isNull()) return false;
  flash_.read(bank + 4, check.data(), kImageBytes);
  // On a mismatch the bank is left with no checksum, so a load skips it.
  if (std::memcmp(check.data(), image, kImageBytes) != 0) return false;
  const std::uint8_t word[4] = {
      static_cast<std::uint8_t>(checksum), static_cast<std::uint8_t>(checksum >> 8),
      static_cast<std::uint8_t>(checksum >> 16), static_cast<std::uint8_t>(checksum >> 24)};
  return flash_.write(bank, word, sizeof word) && flash_.flush();
}

DataStorage& dataStorage() {
  // Lives as long as the process, like the unit's store: never destroyed, since task threads may
  // still use it while the process ends.
  alignas(DataStorage) static unsigned char place[sizeof(DataStorage)];
  // Placement new in static storage, so the destructor never runs at exit.
  static DataStorage* const store = new (place) DataStorage;
  return *store;
}

}  // namespace r50

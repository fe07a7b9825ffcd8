// The settings store in memory: records with their slots, results and accounting; groups, items
// and elements. No kernel runs: the store's mutex works for a single caller before start-up.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "storage/DataStorage.h"

namespace r50 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Passes the vector's buffer and length, so that cases can be written as `Bytes` values, and
// returns the store's result code unchanged.
std::uint32_t store(DataStorage& ds, int id, int slot, const Bytes& bytes) {
  return ds.store(id, slot, bytes.data(), bytes.size());
}

// The slot's bytes, or the read's result as text when it fails.
std::string readBack(const DataStorage& ds, int id, int slot) {
  // `out` is only turned into text when the read reports `StorageOk`.
  SharedArray<std::uint8_t> out;
  const std::uint32_t result = ds.read(id, slot, out);
  // A failed read becomes "result " plus the decimal code, so that a case table can give one
  // string for each row: here an absent record reads as "result 2" and an empty or missing slot as
  // "result 3".
  if (result != StorageOk) return "result " + std::to_string(result);
  return std::string(out.begin(), out.end());
}

// Copies the characters with no terminator, so "abc" stores exactly three bytes.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(DataStorageRecords, StoreAndReadResults) {
  DataStorage ds;
  ASSERT_EQ(store(ds, 7, 2, text("abc")), StorageOk);
  struct Case {
    int id, slot;
    std::string expected;
  } cases[] = {
      {7, 2, "abc"},
      {7, 0, "result 3"},    // a slot below the stored one exists but is empty
      {7, 3, "result 3"},    // beyond the record's slots
      {7, 15, "result 3"},   // no such slot at all
      {7, -1, "result 3"},
      {8, 0, "result 2"},    // no such record
      {200, 0, "result 2"},  // no such record id
      {-1, 0, "result 2"},
  };
  // The streamed message names the failing record and slot, because the loop runs every case even
  // after one fails.
  for (const Case& c : cases) {
    EXPECT_EQ(readBack(ds, c.id, c.slot), c.expected) << "record " << c.id << " slot " << c.slot;
  }

  struct Refused {
    int id, slot;
    std::uint32_t result;
  } refused[] = {{200, 0, StorageBadRecord}, {-1, 0, StorageBadRecord},
                 {5, 15, StorageBadSlot},    {5, -1, StorageBadSlot}};
  // The snapshot shows that no refused store charges anything to the accounting.
  const std::uint32_t before = ds.accountedSize();
  for (const Refused& r : refused) {
    EXPECT_EQ(store(ds, r.id, r.slot, text("x")), r.result) << "record " << r.id << " slot " << r.slot;
  }
  EXPECT_EQ(ds.accountedSize(), before);
  // Record 5 was the target of both refused slot stores, yet it still reads as an absent record
  // rather than as an empty one.
  EXPECT_EQ(readBack(ds, 5, 0), "result 2") << "a refused store creates nothing";
}

TEST(DataStorageRecords, AValueReplacesTheSlotWhateverItsLength) {
  DataStorage ds;
  ASSERT_EQ(store(ds, 12, 0, text("longer value")), StorageOk);
  ASSERT_EQ(store(ds, 12, 0, text("short")), StorageOk);
  EXPECT_EQ(readBack(ds, 12, 0), "short") << "no tail of the longer value is left";
  ASSERT_EQ(store(ds, 12, 0, text("a longer value again")), StorageOk);
  EXPECT_EQ(readBack(ds, 12, 0), "a longer value again");
  // An empty value reads back like a slot that was never written, not as an empty string.
  ASSERT_EQ(store(ds, 12, 0, Bytes{}), StorageOk);
  EXPECT_EQ(readBack(ds, 12, 0), "result 3") << "an empty value leaves an empty slot";
}

TEST(DataStorageRecords, TheSameBytesStoredAgainChangeNothing) {
  DataStorage ds;
  ASSERT_EQ(store(ds, 3, 1, text("same")), StorageOk);
  const std::uint32_t accounted = ds.accountedSize();
  const std::uint32_t image = ds.imageSize();
  // The store succeeds, but neither size moves, so storing equal bytes costs nothing.
  EXPECT_EQ(store(ds, 3, 1, text("same")), StorageOk);
  EXPECT_EQ(ds.accountedSize(), accounted);
  EXPECT_EQ(ds.imageSize(), image);
  EXPECT_EQ(readBack(ds, 3, 1), "same");
}

TEST(DataStorageRecords, AccountingFollowsTheUnitsFiguresAndNeverDrifts) {
  DataStorage ds;
  ASSERT_EQ(ds.accountedSize(), 0u);
  ASSERT_EQ(store(ds, 1, 3, Bytes(10, 1)), StorageOk);
  // A record whose highest slot is 3 and which holds 10 bytes: 20*3 + 48 + 10 = 118 units.
  EXPECT_EQ(ds.accountedSize(), 20u * 3 + 48 + 10) << "a new record for slot s";
  ASSERT_EQ(store(ds, 1, 5, Bytes(4, 1)), StorageOk);
  // Growing to slot 5 adds slots 4 and 5 at 20 each, plus 4 bytes: 118 + 40 + 4 = 162.
  EXPECT_EQ(ds.accountedSize(), 20u * 3 + 48 + 10 + 20 * (5 - 4 + 1) + 4) << "growing to slot 5";
  ASSERT_EQ(store(ds, 1, 3, Bytes(16, 1)), StorageOk);
  // Slot 3 going from 10 to 16 bytes adds the difference of 6, giving 168.
  EXPECT_EQ(ds.accountedSize(), 20u * 3 + 48 + 16 + 20 * 2 + 4) << "a slot buffer that grows";
  ASSERT_EQ(store(ds, 1, 3, Bytes(2, 1)), StorageOk);
  // Shrinking slot 3 to 2 bytes leaves 168, because the figure keeps the 16 bytes of the largest
  // buffer.
  EXPECT_EQ(ds.accountedSize(), 20u * 3 + 48 + 16 + 20 * 2 + 4) << "a buffer is not given back";

  // Records with empty slots, stored and removed over and over, leave nothing behind.
  for (int round = 0; round < 1000; ++round) {
    // With 1000 rounds, even a one-unit leak per round would show in the zero checked below.
    ASSERT_EQ(store(ds, 50, 14, Bytes(8, 2)), StorageOk);
    ds.remove(50);
  }
  // Removing the last record brings the accounting back to exactly zero.
  ds.remove(1);
  EXPECT_EQ(ds.accountedSize(), 0u);
  EXPECT_EQ(ds.imageSize(), 6u) << "only the group part's header is left";
}

TEST(DataStorageRecords, RemoveDeletesEverySlotOfTheRecordOnly) {
  DataStorage ds;
  ASSERT_EQ(store(ds, 20, 0, text("a")), StorageOk);
  ASSERT_EQ(store(ds, 20, 4, text("b")), StorageOk);
  ASSERT_EQ(store(ds, 21, 0, text("c")), StorageOk);
  // Removing an absent id (22) or an out-of-range id (500) reports nothing and must leave record
  // 21 intact.
  ds.remove(20);
  ds.remove(22);   // absent
  ds.remove(500);  // out of range
  EXPECT_EQ(readBack(ds, 20, 0), "result 2");
  EXPECT_EQ(readBack(ds, 20, 4), "result 2");
  EXPECT_EQ(readBack(ds, 21, 0), "c");
}

TEST(DataStorageRecords, RecordEightyFiveSetsTheResetFlagWithANonZeroFirstByte) {
  struct Case {
    int id, slot;
    Bytes bytes;
    bool flag;
  } cases[] = {
      {85, 0, {0, 1}, false}, {85, 1, {1}, false}, {84, 0, {1}, false},
      {85, 0, {}, false},     {85, 0, {1}, true},  {85, 0, {0x80, 0}, true},
  };
  // In the cases, only slot 0 of record 85 with a non-zero first byte sets the flag: {0, 1} does
  // not, {0x80, 0} does, and an empty value does not.
  for (const Case& c : cases) {
    // A fresh store for each case keeps a flag raised by an earlier case from carrying over.
    DataStorage ds;
    ASSERT_EQ(store(ds, c.id, c.slot, c.bytes), StorageOk);
    EXPECT_EQ(ds.resetFlag() == DataStorage::kResetFlag, c.flag) << "record " << c.id << " slot " << c.slot;
  }
}

// A store whose image would no longer fit one bank refuses the operation that overfills it,
// whatever kind of operation that is, and changes nothing.
TEST(DataStorageRecords, AnOperationThatWouldOverfillABankIsRefused) {
  DataStorage ds;
  // Fill the image to the byte: 6 bytes of header, then slots of 8 bytes of header each.
  const std::size_t room = DataStorage::kImageBytes - 6;
  // Record 0 takes its 8-byte slot header plus `big` bytes, which leaves exactly 100 bytes; record
  // 1 then fills them with 8 + 92.
  const std::size_t big = DataStorage::kImageBytes - 6 - 8 - 100;
  ASSERT_EQ(store(ds, 0, 0, Bytes(big, 7)), StorageOk);
  ASSERT_EQ(store(ds, 1, 0, Bytes(100 - 8, 7)), StorageOk);
  ASSERT_EQ(ds.imageSize(), DataStorage::kImageBytes) << "exactly full (" << room << " bytes)";

  const std::uint32_t accounted = ds.accountedSize();
  // Even an empty value is refused, because a new record adds a slot header the full image has no
  // room for.
  EXPECT_EQ(store(ds, 2, 0, Bytes{}), StorageOutOfRange) << "a new record needs a header";
  // 93 bytes is one more than the 92 already in the slot.
  EXPECT_EQ(store(ds, 1, 0, Bytes(93, 7)), StorageOutOfRange) << "one byte more";
  EXPECT_EQ(store(ds, 1, 1, Bytes{}), StorageOutOfRange) << "a new slot";
  // Group, item and element operations grow the same image, so they are refused as well.
  EXPECT_EQ(ds.setGroupName(0, String("x")), StorageOutOfRange);
  EXPECT_EQ(ds.createItem(0, 0), StorageOutOfRange);
  StorageElement element;
  EXPECT_EQ(ds.addElement(0, 0, element), StorageOutOfRange);
  // `createItem` and `addElement` would otherwise create group 0 on their way.
  EXPECT_EQ(ds.groupCount(), 0) << "no group was made for the refused item or element";
  EXPECT_EQ(ds.accountedSize(), accounted);
  EXPECT_EQ(ds.imageSize(), DataStorage::kImageBytes);
  // After all the refusals, the slot still holds its 92 bytes of 7.
  EXPECT_EQ(readBack(ds, 1, 0), std::string(92, '\x07'));

  // A shorter value makes room again.
  ASSERT_EQ(store(ds, 1, 0, Bytes(60, 7)), StorageOk);
  EXPECT_EQ(ds.setGroupName(0, String("x")), StorageOk);
}

TEST(DataStorageRecords, TheUnitsAccountingLimitRefusesRecords) {
  // A slot keeps the largest buffer it ever had, and the accounting counts it: records that once
  // held 16000 bytes and now hold one reach the limit while the image is nearly empty.
  DataStorage ds;
  int id = 0;
  for (; id < DataStorage::kRecordIds; ++id) {
    // The loop stops at the first refused store, so `id` ends as the number of records accepted.
    if (store(ds, id, 0, Bytes(16000, 1)) != StorageOk) break;
    ASSERT_EQ(store(ds, id, 0, Bytes(1, 2)), StorageOk);
  }
  // Each record counts 48 + 16000 = 16048 units: 36 of them make 577728, below 589824 (0x90000),
  // while 37 would make 593776.
  EXPECT_EQ(id, 36) << "36 x 16048 bytes fit below 0x90000, a 37th does not";
  EXPECT_LE(ds.accountedSize(), DataStorage::kRecordLimit);
  // The image counts only the current bytes: 6 + 36 records of (8 header + 1 byte) = 330.
  EXPECT_EQ(ds.imageSize(), 6u + 36 * 9);
  // 48 + 100 = 148 units still fit in the 12096 left below the limit.
  EXPECT_EQ(store(ds, 100, 0, Bytes(100, 1)), StorageOk) << "a small record still fits";
}

TEST(DataStorageGroups, GroupsAreCreatedByTheirNameAndListedInOrder) {
  DataStorage ds;
  // With the group absent, the setters report `StorageNotFound` and the getter reports
  // `StorageOutOfRange`; ids 15 and -1 are refused outright.
  EXPECT_EQ(ds.setGroupAttribute(3, 10), StorageNotFound);
  EXPECT_EQ(ds.setGroupValue(3, 1), StorageNotFound);
  std::uint16_t attribute = 0;
  std::int32_t value = 0;
  EXPECT_EQ(ds.groupAttribute(3, attribute), StorageOutOfRange);
  EXPECT_EQ(ds.setGroupName(15, String("x")), StorageOutOfRange);
  EXPECT_EQ(ds.setGroupName(-1, String("x")), StorageOutOfRange);

  ASSERT_EQ(ds.setGroupName(3, String("Sonar")), StorageOk);
  // An empty name still creates the group.
  ASSERT_EQ(ds.setGroupName(0, String()), StorageOk);
  ASSERT_EQ(ds.setGroupName(7, String("Other")), StorageOk);
  EXPECT_EQ(ds.groupAttribute(3, attribute), StorageOk);
  EXPECT_EQ(attribute, 0xFFFF) << "a new group";
  EXPECT_EQ(ds.groupValue(3, value), StorageOk);
  EXPECT_EQ(value, -1) << "a new group";
  EXPECT_EQ(ds.setGroupAttribute(3, 10), StorageOk);
  EXPECT_EQ(ds.setGroupValue(3, 5), StorageOk);
  EXPECT_EQ(ds.groupAttribute(3, attribute), StorageOk);
  EXPECT_EQ(attribute, 10);
  EXPECT_EQ(ds.groupValue(3, value), StorageOk);
  EXPECT_EQ(value, 5);

  EXPECT_EQ(ds.groupCount(), 3);
  // The groups are listed by ascending id, not in the order they were created (3, 0, 7), and a
  // position past the count gives -1.
  EXPECT_EQ((std::vector<int>{ds.groupAt(0), ds.groupAt(1), ds.groupAt(2), ds.groupAt(3)}),
            (std::vector<int>{0, 3, 7, -1}));
  // `groupIndex` returns the group's position in that list, or -1 for an absent id.
  EXPECT_EQ(ds.groupIndex(7), 2);
  EXPECT_EQ(ds.groupIndex(4), -1);

  ASSERT_EQ(ds.setGroupName(3, String("Renamed group")), StorageOk);
  String name;
  ASSERT_EQ(ds.groupName(3, name), StorageOk);
  EXPECT_TRUE(name == String("Renamed group"));
  EXPECT_EQ(ds.groupAttribute(3, attribute), StorageOk);
  EXPECT_EQ(attribute, 10) << "renaming keeps the other fields";

  EXPECT_EQ(ds.removeGroup(3), StorageOk);
  // Removing the same group a second time reports `StorageOutOfRange`.
  EXPECT_EQ(ds.removeGroup(3), StorageOutOfRange);
  EXPECT_EQ(ds.groupCount(), 2);
  ASSERT_EQ(ds.setCurrentGroup(7), StorageOk);
  // The refused id leaves the current group at 7.
  EXPECT_EQ(ds.setCurrentGroup(15), StorageOutOfRange);
  EXPECT_EQ(ds.currentGroup(), 7);
  ds.removeAllGroups();
  EXPECT_EQ(ds.groupCount(), 0);
  // Removing all groups also resets the current group to -1.
  EXPECT_EQ(ds.currentGroup(), -1);
  EXPECT_EQ(ds.accountedSize(), 0u);
  EXPECT_EQ(ds.imageSize(), 6u);
}

TEST(DataStorageGroups, ItemsAndElements) {
  DataStorage ds;
  // Item 0 in absent group 2 gives `StorageNotFound`, but item 20 gives `StorageOutOfRange`, so
  // the item range is checked before the group's existence.
  EXPECT_EQ(ds.setItemName(2, 0, String("Page")), StorageNotFound) << "the group is absent";
  EXPECT_EQ(ds.setItemAttributeA(2, 0, 1), StorageNotFound);
  EXPECT_EQ(ds.setItemAttributeA(2, 20, 1), StorageOutOfRange);

  StorageElement pane;
  pane.data = {0, 0, 0, 0, 8, 0, 0, 0, 1, 0, 0, 0};
  pane.first = 0;
  pane.second = (320u << 16) | 320u;
  pane.value = 3;
  // Adding an element creates both the missing group and the missing item, each with attributes
  // 0xFFFF.
  ASSERT_EQ(ds.addElement(6, 0, pane), StorageOk) << "creates group 6 and its item 0";
  std::uint16_t attribute = 0;
  EXPECT_EQ(ds.groupAttribute(6, attribute), StorageOk);
  EXPECT_EQ(attribute, 0xFFFF);
  EXPECT_EQ(ds.itemAttributeB(6, 0, attribute), StorageOk);
  EXPECT_EQ(attribute, 0xFFFF);
  EXPECT_EQ(ds.itemCount(6), 1);

  // Each added element gets a distinct `first`, so that a later shift can be seen.
  for (std::uint32_t i = 1; i < 30; ++i) {
    StorageElement e;
    e.first = i;
    ASSERT_EQ(ds.addElement(6, 0, e), StorageOk);
  }
  // The 31st element is refused.
  EXPECT_EQ(ds.addElement(6, 0, pane), StorageOutOfRange) << "30 elements at most";
  EXPECT_EQ(ds.elementCount(6, 0), 30);

  StorageElement out;
  ASSERT_EQ(ds.readElement(6, 0, 0, out), StorageOk);
  // The comparison covers every field, so the element comes back exactly as it was stored.
  EXPECT_EQ(out, pane);
  EXPECT_EQ(ds.readElement(6, 0, 30, out), StorageOutOfRange);
  // Item 1 was never created, so reading from it reports `StorageOutOfRange`.
  EXPECT_EQ(ds.readElement(6, 1, 0, out), StorageOutOfRange);
  ASSERT_EQ(ds.removeElement(6, 0, 0), StorageOk);
  ASSERT_EQ(ds.readElement(6, 0, 0, out), StorageOk);
  EXPECT_EQ(out.first, 1u) << "the later elements move up";
  EXPECT_EQ(ds.elementCount(6, 0), 29);
  // Index 28 is the last of the 29 elements left after the removal.
  ASSERT_EQ(ds.setElement(6, 0, 28, pane), StorageOk);
  ASSERT_EQ(ds.readElement(6, 0, 28, out), StorageOk);
  EXPECT_EQ(out, pane);

  ASSERT_EQ(ds.setItemName(6, 4, String("Named")), StorageOk) << "names create items";
  ASSERT_EQ(ds.createItem(6, 19), StorageOk);
  // Item ids run from 0 to 19.
  EXPECT_EQ(ds.createItem(6, 20), StorageOutOfRange);
  EXPECT_EQ(ds.itemCount(6), 3);
  // Items are listed by ascending id: 0, 4, 19, then -1 past the count.
  EXPECT_EQ((std::vector<int>{ds.itemAt(6, 0), ds.itemAt(6, 1), ds.itemAt(6, 2), ds.itemAt(6, 3)}),
            (std::vector<int>{0, 4, 19, -1}));
  ASSERT_EQ(ds.setItemAttributeA(6, 4, 2), StorageOk);
  ASSERT_EQ(ds.setItemAttributeB(6, 4, 40), StorageOk);
  EXPECT_EQ(ds.itemAttributeA(6, 4, attribute), StorageOk);
  EXPECT_EQ(attribute, 2);
  EXPECT_EQ(ds.itemAttributeB(6, 4, attribute), StorageOk);
  EXPECT_EQ(attribute, 40);
  String name;
  ASSERT_EQ(ds.itemName(6, 4, name), StorageOk);
  EXPECT_TRUE(name == String("Named"));

  EXPECT_EQ(ds.removeItem(6, 0), StorageOk);
  EXPECT_EQ(ds.removeItem(6, 0), StorageOutOfRange);
  // A removed item reports 0 elements rather than an error.
  EXPECT_EQ(ds.elementCount(6, 0), 0);
  ds.removeAllGroups();
  EXPECT_EQ(ds.accountedSize(), 0u);
  EXPECT_EQ(ds.imageSize(), 6u);
}

}  // namespace
}  // namespace r50

// The overlay sets of record 84: the defaults of each page layout (stored as soon as a layout's
// slot is found missing), the layout number of a page, the stored form, and the reading of a
// damaged slot.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/SharedArray.h"
#include "pages/data/OverlaySet.h"
#include "storage/DataStorage.h"
#include "ui/PageConfiguration.h"

namespace r50 {
namespace {

using Entries = std::vector<OverlaySet::Entry>;

Entries entriesOf(const OverlaySet& set) {
  return Entries(set.shown().begin(), set.shown().end());
}

std::vector<std::uint8_t> slotBytes(const DataStorage& store, int slot) {
  SharedArray<std::uint8_t> bytes;
  if (store.read(OverlaySet::kRecord, slot, bytes) != StorageOk) return {};
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

constexpr std::uint16_t kSmall = 0, kMedium = 1, kLarge = 2;

TEST(OverlaySet, AMissingSlotGetsItsLayoutsDefaultStoredAtOnce) {
  struct Case {
    int layout;
    Entries entries;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {6,
       {{kLarge, ItemDepth}, {kSmall, ItemWaterTemperature}},
       {2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 2, 0}},
      {7,
       {{kLarge, ItemDepth}, {kSmall, ItemWaterTemperature}},
       {2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 2, 0}},
      {8,
       {{kLarge, ItemDepth}, {kSmall, ItemWaterTemperature}},
       {2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 2, 0}},
      {10,
       {{kMedium, ItemDepth}, {kSmall, ItemWaterTemperature}},
       {2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0}},
      {11,
       {{kMedium, ItemDepth}, {kSmall, ItemWaterTemperature}},
       {2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0}},
      {12, {{kSmall, ItemWaterTemperature}}, {1, 0, 0, 0, 0, 0, 2, 0}},
      // Layouts without overlays: an empty set, written as a count of 0.
      {0, {}, {0, 0, 0, 0}},
      {1, {}, {0, 0, 0, 0}},
      {3, {}, {0, 0, 0, 0}},
      {9, {}, {0, 0, 0, 0}},
  };
  DataStorage store;
  for (const Case& c : cases) {
    EXPECT_EQ(entriesOf(readOverlaySet(store, c.layout)), c.entries) << c.layout;
    EXPECT_EQ(slotBytes(store, c.layout), c.bytes) << c.layout;
  }
}

TEST(OverlaySet, AStoredSetIsReadBackAndAnEmptiedOneStaysEmpty) {
  DataStorage store;
  OverlaySet set = readOverlaySet(store, 6);
  ASSERT_TRUE(set.add(ItemVoltage, kMedium));
  ASSERT_FALSE(set.add(ItemVoltage, kSmall));  // shown already
  ASSERT_TRUE(set.remove(ItemDepth));
  storeOverlaySet(store, 6, set);
  EXPECT_EQ(entriesOf(readOverlaySet(store, 6)),
            (Entries{{kSmall, ItemWaterTemperature}, {kMedium, ItemVoltage}}));

  // Taking out the last items leaves a count of 0, which is not mistaken for a missing slot.
  set.remove(ItemWaterTemperature);
  set.remove(ItemVoltage);
  storeOverlaySet(store, 6, set);
  EXPECT_EQ(slotBytes(store, 6), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(readOverlaySet(store, 6).count, 0);
}

TEST(OverlaySet, ADamagedSlotIsReadAsFarAsItMakesSense) {
  DataStorage store;
  // A count of 1000 over three entries: depth in size 9, an unknown item 12, depth again.
  const std::uint8_t bytes[] = {0xE8, 0x03, 0, 0, 9, 0, 0, 0, 1, 0, 12, 0, 0, 0, 0, 0};
  store.store(OverlaySet::kRecord, 7, bytes, sizeof bytes);
  EXPECT_EQ(entriesOf(readOverlaySet(store, 7)), (Entries{{kLarge, ItemDepth}}));
  // Too short to hold a count: as good as missing.
  const std::uint8_t stub[] = {1, 0};
  store.store(OverlaySet::kRecord, 8, stub, sizeof stub);
  EXPECT_EQ(readOverlaySet(store, 8).count, 2);
}

TEST(OverlaySet, LayoutNumbersOfThePages) {
  struct Case {
    std::int32_t mode, page;
    std::uint32_t pane;
    int layout;
  };
  const Case cases[] = {
      {3, 0, 1001, 6},  {3, 1, 1003, 7}, {3, 2, 0, 8},     {3, 3, 2001, 9}, {3, 4, 0, 0},
      {3, 5, 1006, 12}, {4, 0, 0, 0},    {4, 1, 0, 1},     {4, 2, 0, 2},    {4, 3, 3002, 3},
      {4, 3, 1000, 4},  {4, 4, 3002, 5}, {4, 4, 1000, 10}, {4, 5, 3002, 0}, {5, 0, 0, 11},
      {5, 7, 0, 11},    {6, 0, 1, 0},    {-1, 0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(layoutNumber(c.mode, c.page, c.pane), c.layout) << c.mode << "/" << c.page;
}

// The page shown is the store's current group, that group's page and the page's selected pane.
TEST(OverlaySet, TheCurrentLayoutComesFromTheStoredPageAndItsSelectedPane) {
  DataStorage store;
  EXPECT_EQ(currentLayoutNumber(store), 0);  // nothing shown yet
  const PaneRecord chart{WindowIdentity{0, 8, 1000}, 0, 0, 160, 320, 0};
  const PaneRecord split{WindowIdentity{0, 8, 3002}, 160, 0, 160, 320, 0};
  for (int page : {3, 4}) {
    store.addElement(4, page, packPane(chart));
    store.addElement(4, page, packPane(split));
  }
  store.setGroupName(4, String("Combo"));
  store.setCurrentGroup(4);
  struct Case {
    std::int32_t page;
    std::uint16_t selected;
    int layout;
  };
  const Case cases[] = {{3, 0, 4}, {3, 1, 3}, {4, 0, 10}, {4, 1, 5}, {4, 9, 10}};
  for (const Case& c : cases) {
    store.setGroupValue(4, c.page);
    store.setItemAttributeA(4, c.page, c.selected);
    EXPECT_EQ(currentLayoutNumber(store), c.layout) << c.page << " pane " << c.selected;
  }

  // A page group outside the map reads and writes slot 0.
  store.setCurrentGroup(9);
  const int layout = currentLayoutNumber(store);
  EXPECT_EQ(layout, 0);
  OverlaySet set;
  set.add(ItemTemperature2, kMedium);
  storeOverlaySet(store, layout, set);
  EXPECT_EQ(entriesOf(readOverlaySet(store, 0)), (Entries{{kMedium, ItemTemperature2}}));
}

}  // namespace
}  // namespace r50

// The stored page configuration at start-up and after a change of language, the packing of a
// pane into a storage element, the toolkit images and the start-up notifications.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics/GraphicsRegistry.h"
#include "kernel/ComponentDirectory.h"
#include "storage/DataStorage.h"
#include "tests/ui/WindowTestSupport.h"
#include "ui/PageConfiguration.h"
#include "ui/WindowTable.h"
#include "unit/DefaultConfiguration.h"

namespace r50::test {
namespace {

// Lists group numbers in the store's index order.
std::vector<int> groupsOf(const DataStorage& store) {
  std::vector<int> groups;
  for (int i = 0; i < store.groupCount(); ++i) groups.push_back(store.groupAt(i));
  return groups;
}

std::vector<int> itemsOf(const DataStorage& store, int group) {
  std::vector<int> items;
  for (int i = 0; i < store.itemCount(group); ++i) items.push_back(store.itemAt(group, i));
  return items;
}

// Prints each element of an item as identity@x,y widthxheight, for example "0.8.1@0,0 320x320".
// The last PaneRecord field is not printed.
std::vector<std::string> panesOf(const DataStorage& store, int group, int item) {
  std::vector<std::string> panes;
  for (int i = 0; i < store.elementCount(group, item); ++i) {
    StorageElement e;
    store.readElement(group, item, i, e);
    const PaneRecord p = unpackPane(e);
    panes.push_back(identityText(p.identity) + "@" + std::to_string(p.x) + "," + std::to_string(p.y) + " " +
                    std::to_string(p.width) + "x" + std::to_string(p.height));
  }
  return panes;
}

// Item -1 selects the group's name instead of an item's. Any failed read gives "?", which never
// equals an expected name.
std::string nameOf(const DataStorage& store, int group, int item = -1) {
  String name;
  if (item < 0 ? store.groupName(group, name) != StorageOk : store.itemName(group, item, name) != StorageOk) return "?";
  std::string text;
  // Only the low byte of each cell's code is kept, which is enough for the names these tests
  // compare.
  for (TextCell c : name.cells()) text += static_cast<char>(c.code);
  return text;
}

void storeLanguage(DataStorage& store, std::uint32_t language) {
  // Stores the language in the first of four bytes, the rest zero, in element 0 of
  // kLanguageRecord.
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(language), 0, 0, 0};
  store.store(kLanguageRecord, 0, bytes, 4);
}

// The start-up as the window table runs it: the three providers in the group manager's order.
void startUp(DataStorage& store, GraphicsRegistry& registry) {
  // The table lives only for this call; start-up work happens inside the providerPresent calls,
  // not in a later step.
  WindowTable table(store, registry);
  table.setDefaults(unitDefaultConfiguration());
  for (std::uint32_t id : {10u, 6u, 11u}) table.providerPresent(id);
}

struct ConfigurationCase {
  const char* name;
  std::function<void(DataStorage&)> before;
  std::function<void(const DataStorage&)> check;
};

// Each case prepares a fresh store, runs the start-up, then checks the store the start-up left
// behind.
TEST(PageConfigurationTest, StartUpAndLanguageChange) {
  const ConfigurationCase cases[] = {
      {"a fresh store gets the whole default configuration", [](DataStorage&) {},
       [](const DataStorage& s) {
         // A fresh store gets groups 0, 3, 6 and 7. Group 3 becomes current, its items are 0, 1, 3
         // and 5, and groups 6 and 7 each hold one full-screen pane.
         EXPECT_EQ(groupsOf(s), (std::vector<int>{0, 3, 6, 7}));
         EXPECT_EQ(s.currentGroup(), 3);
         EXPECT_EQ(nameOf(s, 3), "Sonar");
         std::uint16_t attribute = 0;
         s.groupAttribute(3, attribute);
         EXPECT_EQ(attribute, 10);
         EXPECT_EQ(itemsOf(s, 3), (std::vector<int>{0, 1, 3, 5}));
         EXPECT_EQ(nameOf(s, 3, 1), "Split Zoom Sonar Chart");
         std::uint16_t value = 0;
         s.itemAttributeB(3, 3, value);
         EXPECT_EQ(value, 40);
         EXPECT_EQ(panesOf(s, 3, 5), (std::vector<std::string>{"0.8.1006@106,0 214x320", "0.8.1002@0,0 106x320"}));
         EXPECT_EQ(s.elementCount(3, 3), 7);
         EXPECT_EQ(panesOf(s, 6, 0), (std::vector<std::string>{"0.8.1@0,0 320x320"}));
         EXPECT_EQ(panesOf(s, 7, 0), (std::vector<std::string>{"0.8.2@0,0 320x320"}));
         EXPECT_EQ(itemsOf(s, 0), (std::vector<int>{1, 6}));
         EXPECT_EQ(s.elementCount(0, 1), 12);
         // Panes read back as 0x0 when they were stored with only an identity.
         EXPECT_EQ(panesOf(s, 0, 6), (std::vector<std::string>{"4.8.1001@0,0 0x0", "4.8.1002@0,0 0x0",
                                                               "4.8.1003@0,0 0x0", "4.8.1000@0,0 0x0"}));
       }},
      {"customised panes survive a restart; groups 6 and 7 are rewritten",
       [](DataStorage& s) {
         writeDefaultConfiguration(s, unitDefaultConfiguration(), 0, false);
         // A customised pane in group 3 and an extra pane in group 6. After start-up the first is
         // kept, and group 6 is rewritten back to its single default pane.
         s.setElement(3, 0, 0, packPane(PaneRecord{WindowIdentity{0, 8, 1004}, 0, 0, 320, 320, 0}));
         s.addElement(6, 0, packPane(PaneRecord{WindowIdentity{0, 8, 0}, 0, 0, 10, 10, 0}));
       },
       [](const DataStorage& s) {
         EXPECT_EQ(panesOf(s, 3, 0), (std::vector<std::string>{"0.8.1004@0,0 320x320"}));
         EXPECT_EQ(panesOf(s, 6, 0), (std::vector<std::string>{"0.8.1@0,0 320x320"}));
       }},
      {"a stored current group of 7 becomes 3",
       [](DataStorage& s) {
         writeDefaultConfiguration(s, unitDefaultConfiguration(), 0, false);
         s.setCurrentGroup(7);
       },
       [](const DataStorage& s) { EXPECT_EQ(s.currentGroup(), 3); }},
      {"menus of two or more items are left alone",
       [](DataStorage& s) {
         // Without the defaults written, group 0 holds items 2 and 9. Start-up leaves them in
         // place instead of writing items 1 and 6.
         s.addElement(0, 2, packPane(PaneRecord{WindowIdentity{4, 8, 5}}));
         s.addElement(0, 9, packPane(PaneRecord{WindowIdentity{4, 8, 6}}));
       },
       [](const DataStorage& s) { EXPECT_EQ(itemsOf(s, 0), (std::vector<int>{2, 9})); }},
      {"a mode name of another language writes the sonar mode again",
       [](DataStorage& s) {
         // The defaults are written in language 1 while no language is stored, so group 3's name
         // does not match. Group 3 is then written again in English, and the customised pane 1004
         // goes back to 1001.
         writeDefaultConfiguration(s, unitDefaultConfiguration(), 1, false);
         s.setElement(3, 0, 0, packPane(PaneRecord{WindowIdentity{0, 8, 1004}, 0, 0, 320, 320, 0}));
       },
       [](const DataStorage& s) {
         EXPECT_EQ(nameOf(s, 3), "Sonar");
         EXPECT_EQ(panesOf(s, 3, 0), (std::vector<std::string>{"0.8.1001@0,0 320x320"}));
       }},
      {"a stored language outside the eleven counts as English",
       [](DataStorage& s) { storeLanguage(s, 42); },
       [](const DataStorage& s) { EXPECT_EQ(nameOf(s, 3, 0), "Full Sonar Chart"); }},
  };
  for (const ConfigurationCase& c : cases) {
    SCOPED_TRACE(c.name);
    DataStorage store;
    GraphicsRegistry registry;
    c.before(store);
    startUp(store, registry);
    c.check(store);
  }
}

// A forced rewrite in language 1 removes the extra group 9, moves the current group from 9 back to
// 3, drops menu item 2, resets the customised pane, and names everything in language 1.
TEST(PageConfigurationTest, LanguageChangeRestoresEveryDefaultInTheNewLanguage) {
  DataStorage store;
  writeDefaultConfiguration(store, unitDefaultConfiguration(), 0, false);
  store.setElement(3, 0, 0, packPane(PaneRecord{WindowIdentity{0, 8, 1004}, 0, 0, 320, 320, 0}));
  store.addElement(0, 2, packPane(PaneRecord{WindowIdentity{4, 8, 5}}));
  store.addElement(9, 0, packPane(PaneRecord{WindowIdentity{0, 8, 1001}}));
  store.setCurrentGroup(9);
  storeLanguage(store, 1);
  WindowTable table(store, graphicsRegistry());
  table.setDefaults(unitDefaultConfiguration());
  table.writeDefaultConfiguration(true);
  EXPECT_EQ(groupsOf(store), (std::vector<int>{0, 3, 6, 7}));
  EXPECT_EQ(itemsOf(store, 0), (std::vector<int>{1, 6}));
  EXPECT_EQ(nameOf(store, 3), "Sondeur");
  EXPECT_EQ(nameOf(store, 3, 0), "Sondeur plein");
  EXPECT_EQ(panesOf(store, 3, 0), (std::vector<std::string>{"0.8.1001@0,0 320x320"}));
  EXPECT_EQ(store.currentGroup(), 3);
  EXPECT_TRUE(table.configurationComplete());
}

TEST(PageConfigurationTest, MissingLanguageRecordIsStoredAsEnglish) {
  DataStorage store;
  // Reading the language from an empty store gives 0, and the read below shows that a 4-byte
  // record now exists.
  EXPECT_EQ(storedLanguage(store), 0);
  SharedArray<std::uint8_t> bytes;
  ASSERT_EQ(store.read(kLanguageRecord, 0, bytes), StorageOk);
  ASSERT_EQ(bytes.size(), 4u);
  storeLanguage(store, 7);
  EXPECT_EQ(storedLanguage(store), 7);
}

TEST(PageConfigurationTest, FullStoreLeavesTheDefaultLayoutsInMemory) {
  DataStorage store;
  // Stores 900-byte records from 100 upward until the store refuses one, so the default
  // configuration can no longer fit.
  std::vector<std::uint8_t> filler(900, 0x5A);
  for (int record = 100; record < 200; ++record) {
    if (store.store(record, 0, filler.data(), filler.size()) != StorageOk) break;
  }
  WindowTable table(store, graphicsRegistry());
  table.setDefaults(unitDefaultConfiguration());
  table.writeDefaultConfiguration(false);
  EXPECT_FALSE(table.configurationComplete());
  // The unit's layouts stay readable from memory even though writing them failed. Item 2 is not
  // among group 3's items, so its layout is empty.
  const auto panes = unitDefaultConfiguration().layout(3, 3);
  ASSERT_EQ(panes.size(), 7u);
  EXPECT_EQ(panes[6], (PaneRecord{WindowIdentity{0, 8, 1000}, 90, 0, 230, 320, 0}));
  EXPECT_TRUE(unitDefaultConfiguration().layout(3, 2).empty());
}

TEST(PageConfigurationTest, PaneRoundTripsThroughAnElement) {
  const PaneRecord pane{WindowIdentity{0x01020304, 8, 0xA0B0C0D0}, 0x1234, 275, 90, 0xFFFF, 7};
  const StorageElement element = packPane(pane);
  // The identity's first field is stored low byte first (0x04), and the third field ends at byte
  // 11 with its high byte 0xA0.
  EXPECT_EQ(element.data[0], 0x04);
  EXPECT_EQ(element.data[11], 0xA0);
  // first packs y over x: y = 275 = 0x113 in the high half and x = 0x1234 in the low half, giving
  // 0x01131234.
  EXPECT_EQ(element.first, 0x01131234u);
  EXPECT_EQ(unpackPane(element), pane);
}

TEST(ToolkitImagesTest, GroupZeroHoldsTheImagesAndAliases) {
  DataStorage store;
  GraphicsRegistry registry;
  WindowTable table(store, registry);
  table.providerPresent(10);
  const ImageGroup* group = registry.group(0);
  ASSERT_NE(group, nullptr);
  // The group has 208 slots. Alias 10000 + k points to slot 54 + k for k from 0 to 43.
  EXPECT_EQ(group->count(), 208);
  EXPECT_EQ(group->aliasCount(), 44);
  for (int k = 0; k < 44; ++k) EXPECT_EQ(group->slotOf(10000 + k), 54 + k);
  struct Size {
    int slot, w, h;
  };
  for (const Size& s : {Size{0, 2, 2}, Size{1, 4, 4}, Size{14, 9, 5}, Size{17, 5, 9}, Size{19, 5, 9},
                        Size{34, 13, 13}, Size{37, 13, 13}, Size{45, 11, 19}, Size{46, 11, 19}, Size{47, 5, 3},
                        Size{48, 31, 31}, Size{51, 31, 31}, Size{188, 7, 3}, Size{189, 8, 8}, Size{202, 8, 8}}) {
    std::int16_t w = 0, h = 0;
    EXPECT_EQ(registry.imageSize(0, s.slot, w, h), 0u) << s.slot;
    EXPECT_EQ(w, s.w) << s.slot;
    EXPECT_EQ(h, s.h) << s.slot;
    // The hotspot is half the size, rounded down, so a 9 by 5 image has its hotspot at 4, 2.
    EXPECT_EQ(group->slot(s.slot).hotspotX, s.w / 2) << s.slot;
    EXPECT_EQ(group->slot(s.slot).hotspotY, s.h / 2) << s.slot;
  }
  // Drawn in ColourIds the checker follows the palette; the icons are fixed gray levels.
  EXPECT_FALSE(group->slot(37).source.isNull());
  EXPECT_TRUE(group->slot(50).source.isNull());
}

TEST(WindowTableStartupTest, StartInterfaceOnceAllThreeAreKnown) {
  RequestLog manager;
  // The manager is registered as provider 11, so a Start sent to that provider appears in its log.
  componentDirectory().registerProvider(11, kServerKind, manager.id(), {});
  DataStorage store;
  GraphicsRegistry registry;
  // A table built with false receives all three providers but writes no groups and sends no Start.
  WindowTable side(store, registry, false);
  side.setDefaults(unitDefaultConfiguration());
  for (std::uint32_t id : {10u, 6u, 11u}) side.providerPresent(id);
  EXPECT_EQ(store.groupCount(), 0);
  EXPECT_TRUE(manager.take().empty());

  WindowTable table(store, registry);
  table.setDefaults(unitDefaultConfiguration());
  table.providerPresent(10);
  EXPECT_TRUE(table.graphicsPresent());
  table.providerPresent(6);
  EXPECT_TRUE(manager.take().empty());
  EXPECT_EQ(store.groupCount(), 0);
  // Only the third provider, 11, completes the set. Start is sent and the four default groups are
  // written at that moment.
  table.providerPresent(11);
  EXPECT_EQ(manager.take(), (std::vector<std::string>{"Start"}));
  EXPECT_EQ(store.groupCount(), 4);
  EXPECT_FALSE(table.interfaceServerPresent());
}

}  // namespace
}  // namespace r50::test

#include "ui/PageConfiguration.h"

#include <array>

#include "graphics/strings/LanguageStrings.h"
#include "storage/DataStorage.h"

namespace r50 {

namespace {

constexpr PaneRecord pane(std::uint32_t id, std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h) {
  return PaneRecord{WindowIdentity{0, 8, id}, x, y, w, h, 0};
}
constexpr PaneRecord menuEntry(std::uint32_t id) { return PaneRecord{WindowIdentity{4, 8, id}, 0, 0, 0, 0, 0}; }

constexpr PaneRecord kFactoryTestPanes[] = {pane(1, 0, 0, 320, 320)};
constexpr PaneRecord kSoftwareUpdatePanes[] = {pane(2, 0, 0, 320, 320)};
constexpr PaneRecord kFullChartPanes[] = {pane(1001, 0, 0, 320, 320)};
constexpr PaneRecord kSplitZoomPanes[] = {pane(1003, 0, 0, 320, 320)};
constexpr PaneRecord kDigitalDataPanes[] = {
    pane(1005, 0, 0, 90, 92),   pane(2001, 0, 92, 90, 46),  pane(2002, 0, 138, 90, 46), pane(2003, 0, 184, 90, 46),
    pane(2004, 0, 230, 90, 45), pane(2006, 0, 275, 90, 45), pane(1000, 90, 0, 230, 320),
};
constexpr PaneRecord kGlowplotPanes[] = {pane(1006, 106, 0, 214, 320), pane(1002, 0, 0, 106, 320)};

const std::array<DefaultPage, 6> kPages = {{
    {kFactoryTestGroup, 0, nullptr, 0, kFactoryTestPanes},
    {kSoftwareUpdateGroup, 0, nullptr, 0, kSoftwareUpdatePanes},
    {kSonarModeGroup, 0, &strings::kFullSonarChart, 10, kFullChartPanes},
    {kSonarModeGroup, 1, &strings::kSplitZoomSonarChart, 20, kSplitZoomPanes},
    {kSonarModeGroup, 3, &strings::kDigitalData, 40, kDigitalDataPanes},
    {kSonarModeGroup, kGlowplotPage, &strings::kGlowplot, 50, kGlowplotPanes},
}};

// Menu 1: Screen, Sounds, Sonar Alarms, Units of Measure, Set Keel Offset, Calibrate Water
// Speed, Reset Water Distance, Sonar Simulator, Reset Options, Popup Help, Set Language,
// Software Information. Menu 6: the four sonar entries.
constexpr PaneRecord kMenu1[] = {menuEntry(2),    menuEntry(3),    menuEntry(1017), menuEntry(1016),
                                 menuEntry(1001), menuEntry(1002), menuEntry(1003), menuEntry(1000),
                                 menuEntry(4),    menuEntry(6),    menuEntry(8),    menuEntry(1)};
constexpr PaneRecord kMenu6[] = {menuEntry(1001), menuEntry(1002), menuEntry(1003), menuEntry(1000)};

const std::array<DefaultPage, 2> kMenus = {{
    {kMenuGroup, 1, nullptr, 0, kMenu1},
    {kMenuGroup, 6, nullptr, 0, kMenu6},
}};

void putWord(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
std::uint32_t word(const std::uint8_t* at) {
  return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}

// Adds the panes of a page in order; false when the store refused one.
bool addPanes(DataStorage& store, const DefaultPage& page) {
  bool ok = true;
  for (const PaneRecord& p : page.panes) ok &= store.addElement(page.group, page.item, packPane(p)) == StorageOk;
  return ok;
}

}  // namespace

StorageElement packPane(const PaneRecord& pane) {
  StorageElement element;
  putWord(&element.data[0], pane.identity.category);
  putWord(&element.data[4], pane.identity.group);
  putWord(&element.data[8], pane.identity.id);
  element.first = std::uint32_t{pane.x} | std::uint32_t{pane.y} << 16;
  element.second = std::uint32_t{pane.width} | std::uint32_t{pane.height} << 16;
  element.value = pane.value;
  return element;
}

PaneRecord unpackPane(const StorageElement& element) {
  PaneRecord pane;
  pane.identity = WindowIdentity{word(&element.data[0]), word(&element.data[4]), word(&element.data[8])};
  pane.x = static_cast<std::uint16_t>(element.first & 0xFFFF);
  pane.y = static_cast<std::uint16_t>(element.first >> 16);
  pane.width = static_cast<std::uint16_t>(element.second & 0xFFFF);
  pane.height = static_cast<std::uint16_t>(element.second >> 16);
  pane.value = element.value;
  return pane;
}

std::span<const DefaultPage> defaultPages() { return kPages; }
std::span<const DefaultPage> defaultMenus() { return kMenus; }

std::span<const PaneRecord> defaultLayout(int group, int item) {
  for (const DefaultPage& page : kPages) {
    if (page.group == group && page.item == item) return page.panes;
  }
  return {};
}

int storedLanguage(DataStorage& store) {
  SharedArray<std::uint8_t> bytes;
  if (store.read(kLanguageRecord, 0, bytes) != StorageOk) {
    const std::uint8_t zero[4] = {};
    store.store(kLanguageRecord, 0, zero, sizeof zero);
    return 0;
  }
  if (bytes.size() < 4) return 0;
  const std::uint32_t language = word(bytes.data());
  return language <= 10 ? static_cast<int>(language) : 0;
}

bool writeDefaultConfiguration(DataStorage& store, int language, bool rebuild) {
  bool ok = true;
  if (rebuild) store.removeAllGroups();
  // The two start-up layouts always hold exactly their default pane.
  for (const DefaultPage& page : kPages) {
    if (page.group == kSonarModeGroup) continue;
    store.removeGroup(page.group);
    ok &= addPanes(store, page);
  }
  if (store.itemCount(kMenuGroup) < 2) {
    for (const DefaultPage& menu : kMenus) {
      store.removeItem(menu.group, menu.item);
      ok &= addPanes(store, menu);
    }
  }
  // The sonar mode is written again only when it is not there in this language: customised
  // panes survive a restart.
  const String modeName = strings::kSonarMode.text(language);
  String storedName;
  const bool named = store.groupName(kSonarModeGroup, storedName) == StorageOk && storedName == modeName;
  if (!(store.itemCount(kSonarModeGroup) >= 4 && named)) {
    ok &= store.setGroupName(kSonarModeGroup, modeName) == StorageOk;
    ok &= store.setGroupAttribute(kSonarModeGroup, kSonarModeValue) == StorageOk;
    for (const DefaultPage& page : kPages) {
      if (page.group != kSonarModeGroup) continue;
      store.removeItem(page.group, page.item);
      ok &= addPanes(store, page);
      ok &= store.setItemName(page.group, page.item, page.name->text(language)) == StorageOk;
      ok &= store.setItemAttributeB(page.group, page.item, page.value) == StorageOk;
    }
  }
  if (store.currentGroup() < 0 || store.currentGroup() == kSoftwareUpdateGroup) {
    ok &= store.setCurrentGroup(kSonarModeGroup) == StorageOk;
  }
  return ok;
}

}  // namespace r50

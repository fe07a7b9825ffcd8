/*
 * Packs pane records into storage elements and back, reads the stored language, and writes the
 * default pages, menus and sonar mode into the settings store. writeDefaultConfiguration rebuilds
 * the start-up layouts on every call, but rewrites the menus and the sonar mode only when their
 * stored form falls short, so changes kept there survive.
 */
#include "ui/PageConfiguration.h"

#include "graphics/strings/LanguageStrings.h"
#include "storage/DataStorage.h"

namespace r50 {

namespace {

// Bytes go out lowest first and word reads them back the same way, so 0x01020304 is stored as 04
// 03 02 01.
void putWord(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
std::uint32_t word(const std::uint8_t* at) {
  return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}

// Adds the panes of a page in order; false when the store refused one.
bool addPanes(DataStorage& store, const DefaultPage& page) {
  bool ok = true;
  // A refused pane does not stop the loop: the remaining panes are still tried, and only the
  // result turns false.
  for (const PaneRecord& p : page.panes) ok &= store.addElement(page.group, page.item, packPane(p)) == StorageOk;
  return ok;
}

}  // namespace

StorageElement packPane(const PaneRecord& pane) {
  StorageElement element;
  putWord(&element.data[0], pane.identity.category);
  putWord(&element.data[4], pane.identity.group);
  putWord(&element.data[8], pane.identity.id);
  // Low half first: x 10 and y 20 pack to 10 | 20 << 16 = 1310730, and unpackPane splits them back
  // with the mask and the shift.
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

std::span<const PaneRecord> DefaultConfiguration::layout(int group, int item) const {
  for (const DefaultPage& page : pages) {
    if (page.group == group && page.item == item) return page.panes;
  }
  return {};
}

int storedLanguage(DataStorage& store) {
  SharedArray<std::uint8_t> bytes;
  // A missing record is created as four zero bytes; a record shorter than four bytes is left as it
  // is and also reads as 0.
  if (store.read(kLanguageRecord, 0, bytes) != StorageOk) {
    const std::uint8_t zero[4] = {};
    store.store(kLanguageRecord, 0, zero, sizeof zero);
    return 0;
  }
  if (bytes.size() < 4) return 0;
  const std::uint32_t language = word(bytes.data());
  return language <= 10 ? static_cast<int>(language) : 0;
}

bool writeDefaultConfiguration(DataStorage& store, const DefaultConfiguration& defaults, int language,
                               bool rebuild) {
  bool ok = true;
  if (rebuild) store.removeAllGroups();
  // The two start-up layouts always hold exactly their default pane.
  for (const DefaultPage& page : defaults.pages) {
    // Every other default page clears its whole group and writes its panes again on each call.
    if (page.group == kSonarModeGroup) continue;
    store.removeGroup(page.group);
    ok &= addPanes(store, page);
  }
  // Menus are rewritten only while group 0 holds fewer than two items, and each menu page first
  // removes its own item.
  if (store.itemCount(kMenuGroup) < 2) {
    for (const DefaultPage& menu : defaults.menus) {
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
    for (const DefaultPage& page : defaults.pages) {
      if (page.group != kSonarModeGroup) continue;
      store.removeItem(page.group, page.item);
      ok &= addPanes(store, page);
      ok &= store.setItemName(page.group, page.item, page.name->text(language)) == StorageOk;
      ok &= store.setItemAttributeB(page.group, page.item, page.value) == StorageOk;
    }
  }
  // A store with no current group, or one left on the software update group, starts on the sonar
  // mode.
  if (store.currentGroup() < 0 || store.currentGroup() == kSoftwareUpdateGroup) {
    ok &= store.setCurrentGroup(kSonarModeGroup) == StorageOk;
  }
  return ok;
}

}  // namespace r50

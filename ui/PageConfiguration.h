#pragma once

#include <cstdint>
#include <span>

#include "graphics/LocalizedText.h"
#include "servers/ModeIds.h"
#include "storage/SettingsRecords.h"
#include "servers/WindowIdentity.h"
#include "storage/StorageElement.h"

namespace r50 {

class DataStorage;

// One pane of a stored page (or, with position and size 0, one menu entry): the window that
// fills it, where and how large, and the pane's value.
struct PaneRecord {
  WindowIdentity identity;
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint16_t value = 0;
  friend bool operator==(const PaneRecord&, const PaneRecord&) = default;
};

// The one mapping of a pane onto a storage element: the identity's three words (little-endian)
// in the element's 12 bytes, x and y in its first word, width and height in its second (low
// half first), the value as the element's value. The store keeps all but the value across a
// power cycle.
StorageElement packPane(const PaneRecord& pane);
PaneRecord unpackPane(const StorageElement& element);

// A page of the default configuration: its storage group (the mode) and item, its name (none
// for the groups that are not modes) and value, and its panes in order.
struct DefaultPage {
  int group;
  int item;
  const LocalizedText* name;
  std::uint16_t value;
  std::span<const PaneRecord> panes;
};

// The storage group of the menus, the sonar mode and the two start-up layouts, and the sonar
// mode's "Glowplot" page (the flasher beside a narrow chart).
inline constexpr int kMenuGroup = 0;
inline constexpr int kSonarModeGroup = ModeIds::Sonar;
inline constexpr std::uint16_t kSonarModeValue = 10;
inline constexpr int kGlowplotPage = ModeIds::SonarGlowplotPage;
inline constexpr int kFactoryTestGroup = ModeIds::FactoryTest;
inline constexpr int kSoftwareUpdateGroup = ModeIds::SoftwareUpdate;

// The default configuration of a unit: its pages (the start-up layouts of groups 6 and 7, then
// the pages of the sonar mode) and its menus (items of group 0, one entry per menu item). The
// unit hands its own to the window table (unit/).
struct DefaultConfiguration {
  std::span<const DefaultPage> pages;
  std::span<const DefaultPage> menus;

  // The default layout of a stored page: the panes of (group, item), or an empty span.
  std::span<const PaneRecord> layout(int group, int item) const;
};

// Restores the default configuration `defaults` in `store` with names in `language`; with
// `rebuild` every group is deleted first. True when every store operation succeeded; a full store
// leaves it incomplete, and the group manager then finds fewer pages or panes.
bool writeDefaultConfiguration(DataStorage& store, const DefaultConfiguration& defaults, int language,
                               bool rebuild);

// The stored language (SettingsRecord::Language, a u32); 0 is stored when the record is missing, and
// a value outside 0..10 counts as 0.
int storedLanguage(DataStorage& store);
inline constexpr int kLanguageRecord = SettingsRecord::Language;

}  // namespace r50

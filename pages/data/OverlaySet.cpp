/*
 * Keeps, per page layout, the list of data items drawn over the chart. Entries are stored as a
 * little-endian byte record. add is the only way entries enter a set, so every set, read or built,
 * holds distinct known items with sizes 0..2, at most seven of them. layoutNumber maps a mode,
 * page and pane window to the slot number, and currentLayoutNumber finds these from the store's
 * current state.
 */
#include "pages/data/OverlaySet.h"

#include <algorithm>

#include "foundation/SharedArray.h"
#include "servers/ModeIds.h"
#include "storage/DataStorage.h"
#include "ui/PageConfiguration.h"

namespace r50 {

namespace {

constexpr std::size_t kCountBytes = 4;
constexpr std::size_t kEntryBytes = 4;
constexpr std::uint32_t kSplitPaneWindow = 3002;

// Little-endian reads, matching the byte order storeOverlaySet writes.
std::uint16_t u16At(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t u32At(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

int OverlaySet::indexOf(int item) const {
  for (int i = 0; i < count; ++i) {
    if (entries[static_cast<std::size_t>(i)].item == item) return i;
  }
  return -1;
}

bool OverlaySet::add(int item, int size) {
  // Items are distinct, so a count of seven means every item is already shown; sizes outside 0..2
  // are clamped, for example a size of 9 is stored as 2.
  if (dataItem(item) == nullptr || indexOf(item) >= 0 || count >= kDataItemCount) return false;
  entries[static_cast<std::size_t>(count++)] =
      Entry{static_cast<std::uint16_t>(std::clamp(size, 0, kDataSizeCount - 1)),
            static_cast<std::uint16_t>(item)};
  return true;
}

bool OverlaySet::remove(int item) {
  const int at = indexOf(item);
  if (at < 0) return false;
  // Shifting keeps the stored order of the remaining lines.
  for (int i = at; i + 1 < count; ++i)
    entries[static_cast<std::size_t>(i)] = entries[static_cast<std::size_t>(i + 1)];
  --count;
  return true;
}

OverlaySet defaultOverlaySet(int layout) {
  OverlaySet set;
  switch (layout) {
    case 6:
    case 7:
    case 8:
      set.add(ItemDepth, 2);
      set.add(ItemWaterTemperature, 0);
      break;
    case 10:
    case 11:
      set.add(ItemDepth, 1);
      set.add(ItemWaterTemperature, 0);
      break;
    case 12:
      set.add(ItemWaterTemperature, 0);
      break;
    default:
      break;
  }
  return set;
}

OverlaySet readOverlaySet(DataStorage& store, int layout) {
  SharedArray<std::uint8_t> bytes;
  if (store.read(OverlaySet::kRecord, layout, bytes) != StorageOk || !bytes ||
      bytes.size() < kCountBytes) {
    // A failed read, an empty result or fewer than four bytes all fall back to the default, which
    // is written back so later reads find it.
    const OverlaySet defaults = defaultOverlaySet(layout);
    storeOverlaySet(store, layout, defaults);
    return defaults;
  }
  // The count is believed only as far as the entries are really there.
  const std::size_t stored =
      std::min<std::size_t>(u32At(bytes.data()), (bytes.size() - kCountBytes) / kEntryBytes);
  // A count of 5 with only 14 bytes gives (14 - 4) / 4 = 2 entries read.
  OverlaySet set;
  for (std::size_t i = 0; i < stored; ++i) {
    const std::uint8_t* entry = bytes.data() + kCountBytes + i * kEntryBytes;
    // Each entry holds its size at offset 0 and its item at offset 2; add drops unknown or
    // repeated items and clamps sizes.
    set.add(u16At(entry + 2), u16At(entry));
  }
  return set;
}

void storeOverlaySet(DataStorage& store, int layout, const OverlaySet& set) {
  // Room for the most entries a set can hold; only the used part is stored, for example 4 + 2 * 4
  // = 12 bytes for two entries.
  std::uint8_t bytes[kCountBytes + kDataItemCount * kEntryBytes] = {};
  const auto count = static_cast<std::uint32_t>(set.count);
  for (std::size_t i = 0; i < kCountBytes; ++i)
    bytes[i] = static_cast<std::uint8_t>(count >> (8 * i));
  for (int i = 0; i < set.count; ++i) {
    const OverlaySet::Entry& e = set.entries[static_cast<std::size_t>(i)];
    std::uint8_t* at = bytes + kCountBytes + static_cast<std::size_t>(i) * kEntryBytes;
    at[0] = static_cast<std::uint8_t>(e.size);
    at[1] = static_cast<std::uint8_t>(e.size >> 8);
    at[2] = static_cast<std::uint8_t>(e.item);
    at[3] = static_cast<std::uint8_t>(e.item >> 8);
  }
  store.store(OverlaySet::kRecord, layout, bytes, kCountBytes + count * kEntryBytes);
}

int layoutNumber(std::int32_t mode, std::int32_t page, std::uint32_t paneWindowId) {
  switch (mode) {
    case ModeIds::Sonar:
      switch (page) {
        case ModeIds::SonarFullChartPage:
          return 6;
        case 1:
          return 7;
        case 2:
          return 8;
        case 3:
          return 9;
        case ModeIds::SonarGlowplotPage:
          return 12;
        default:
          return 0;
      }
    case 4:
      switch (page) {
        case 1:
          return 1;
        case 2:
          return 2;
        case 3:
          // Window 3002 in the selected pane marks the split variant of pages 3 and 4.
          return paneWindowId == kSplitPaneWindow ? 3 : 4;
        case 4:
          return paneWindowId == kSplitPaneWindow ? 5 : 10;
        default:
          return 0;
      }
    case 5:
      return 11;
    default:
      return 0;
  }
}

int currentLayoutNumber(DataStorage& store) {
  const std::int32_t mode = store.currentGroup();
  std::int32_t page = -1;
  // Without a current group or a readable page, the page becomes -1. That yields 0 for the sonar
  // and mode 4 pages, but mode 5 still gives 11.
  if (mode < 0 || store.groupValue(mode, page) != StorageOk) return layoutNumber(mode, -1, 0);
  std::uint16_t pane = 0xFFFF;
  std::uint32_t windowId = 0;
  StorageElement element;
  if (store.itemAttributeA(mode, page, pane) == StorageOk &&
      store.readElement(mode, page, pane, element) == StorageOk) {
    // The window id stays 0 when the pane or its element cannot be read, so pages 3 and 4 then
    // give 4 and 10.
    windowId = unpackPane(element).identity.id;
  }
  return layoutNumber(mode, page, windowId);
}

}  // namespace r50

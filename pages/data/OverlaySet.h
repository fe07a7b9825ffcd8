#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "pages/data/DataItem.h"

namespace r50 {

class DataStorage;

// The sizes of an overlay value: 0 small, 1 medium, 2 large.
inline constexpr int kDataSizeCount = 3;

// Settings record 84: which data items a page layout draws over its chart, in which size and
// order. One slot per page layout number (1..12; 0 for a page outside the known layouts); stored
// as a u32 count followed by u16 size and u16 item number per shown item.
struct OverlaySet {
  static constexpr int kRecord = 84;
  struct Entry {
    std::uint16_t size = 0;
    std::uint16_t item = 0;
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  std::array<Entry, kDataItemCount> entries{};
  int count = 0;

  std::span<const Entry> shown() const { return {entries.data(), static_cast<std::size_t>(count)}; }
  // Whether an item is shown, and at which place.
  int indexOf(int item) const;
  // Appends an item (not shown yet) in a size; false when it is shown already or not an item.
  bool add(int item, int size);
  // Takes an item out, the later ones moving up; false when it was not shown.
  bool remove(int item);

  friend bool operator==(const OverlaySet& a, const OverlaySet& b) {
    if (a.count != b.count) return false;
    for (int i = 0; i < a.count; ++i) {
      if (!(a.entries[static_cast<std::size_t>(i)] == b.entries[static_cast<std::size_t>(i)]))
        return false;
    }
    return true;
  }
};

// The set a layout starts with: depth large and water temperature small on the full and split
// sonar charts (6, 7, 8), depth medium and water temperature small on 10 and 11, the water
// temperature alone on 12, nothing on the others.
OverlaySet defaultOverlaySet(int layout);

// The layout's stored set. A missing slot is given its default, which is stored at once. A stored
// slot is taken as far as it reads sensibly: entries with an unknown item or one already listed
// are dropped and sizes beyond large count as large.
OverlaySet readOverlaySet(DataStorage& store, int layout);
void storeOverlaySet(DataStorage& store, int layout, const OverlaySet& set);

// The page layout number of a page: sonar mode 3 with page 0, 1, 2, 3, 5 gives 6, 7, 8, 9, 12;
// mode 4 with page 1 or 2 gives 1 or 2, page 3 gives 3 when the current pane shows window 3002
// and 4 otherwise, page 4 gives 5 when it shows 3002 and 10 otherwise; mode 5 gives 11; any
// other page 0.
int layoutNumber(std::int32_t mode, std::int32_t page, std::uint32_t paneWindowId);
// The layout number of the page being shown: the store's current group, that group's page and
// the page's selected pane.
int currentLayoutNumber(DataStorage& store);

}  // namespace r50

#pragma once

#include <cstdint>

namespace r50 {

// Names a window: its family (0 full-screen pages, 1 pages and dialogs reached from menus,
// 2 alarm pop-ups, 3 overlays that take only arrows, EXIT and ENT, 4 menu item windows), the
// group word (8 for every window the toolkit builds) and the window's id within the family.
// All zero names an empty pane.
struct WindowIdentity {
  std::uint32_t category = 0;
  std::uint32_t group = 0;
  std::uint32_t id = 0;

  bool empty() const { return category == 0 && group == 0 && id == 0; }
  friend bool operator==(const WindowIdentity&, const WindowIdentity&) = default;
};

}  // namespace r50

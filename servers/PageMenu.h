#pragma once

#include <cstdint>

#include "servers/WindowIds.h"

namespace r50 {

class MenuServerPort;
class PaneGroup;

// The page menu's extra items, which follow the selected pane, and the closing of the menus, as
// far as the menu server is there: the selected pane adds its own items when told the menu is
// opening, and the manager adds Customize while a pane can be customized.
class PageMenu {
 public:
  static constexpr std::uint16_t kCustomizeTag = 0x7FFF;

  explicit PageMenu(const PaneGroup& panes) : panes_(panes) {}

  // The menu server (null: the unit has none).
  void attach(MenuServerPort* menus) { menus_ = menus; }
  // The menu server has announced itself.
  void serverPresent() { present_ = true; }

  void rebuild();
  void closeMenus();

 private:
  bool reachable() const { return menus_ != nullptr && present_; }

  const PaneGroup& panes_;
  MenuServerPort* menus_ = nullptr;
  bool present_ = false;
};

}  // namespace r50

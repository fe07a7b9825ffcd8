#pragma once

#include <cstdint>

#include "kernel/QueueId.h"
#include "servers/WindowIds.h"

namespace r50 {

class MenuPort;
class PaneGroup;

// The page menu's extra items, which follow the selected pane, and the closing of the menus, as
// far as the menu server is there: the selected pane adds its own items when told the menu is
// opening, and the manager adds Customize while a pane can be customized.
class PageMenu {
 public:
  static constexpr std::uint16_t kCustomizeTag = 0x7FFF;

  explicit PageMenu(const PaneGroup& panes) : panes_(panes) {}

  // The menu server (null: the unit has none).
  void attach(MenuPort* menus) { menus_ = menus; }
  // The menu server has announced itself.
  void serverPresent() { present_ = true; }

  void rebuild();
  void closeMenus(QueueId owner);

 private:
  bool reachable() const { return menus_ != nullptr && present_; }

  const PaneGroup& panes_;
  MenuPort* menus_ = nullptr;
  bool present_ = false;
};

}  // namespace r50

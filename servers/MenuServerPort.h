#pragma once

#include <cstdint>

#include "servers/WindowIdentity.h"

namespace r50 {

// The menu server as the group manager uses it: closing the menus (a change of language, the
// power-off) and the page menu's extra items, which follow the selected pane (the pane adds its
// own, the manager the Customize item).
class MenuServerPort {
 public:
  virtual ~MenuServerPort() = default;
  virtual void closeMenus() = 0;
  virtual void clearExtraItems() = 0;
  virtual void addExtraItem(const WindowIdentity& item, std::uint16_t tag) = 0;
};

}  // namespace r50

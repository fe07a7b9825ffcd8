#pragma once

#include <cstdint>

#include "kernel/QueueId.h"
#include "servers/WindowIdentity.h"

namespace r50 {

class Canvas;

// The menu server as the screens and the group manager use it: opening and closing the menus,
// the items the selected page adds to its menu (the group manager clears them and adds
// Customize), and the pane-resize mode in which the arrows move the border between two panes.
class MenuPort {
 public:
  // The page's own menu, which MENU opens from a full-screen page.
  static constexpr std::int32_t kPageMenu = 0;

  virtual ~MenuPort() = default;
  // Opens menu `menu` over the screen of the group manager at `owner`: kPageMenu (the main menu
  // when the page adds no items) or one of the stored menus.
  virtual void openMenu(std::int32_t menu, QueueId owner) = 0;
  // Closes every open menu level, through the group manager at `owner`.
  virtual void closeMenus(QueueId owner) = 0;
  // The page menu's extra items: cleared when the selected pane changes, then appended by the
  // pane while the menu is opening.
  virtual void clearExtraItems() = 0;
  virtual void addExtraItem(const WindowIdentity& item, std::uint16_t tag) = 0;

  virtual bool paneResize() const = 0;
  virtual void setPaneResize(bool on) = 0;
  // Whether a pane `paneWidth` wide may offer "Resize Window".
  virtual bool canResize(int paneWidth, QueueId owner) const = 0;
  // Moves the border between the two panes of the page shown by `step` pixels, keeping each
  // pane at least `limit` wide; false (nothing changed) when it may not move that way.
  virtual bool resizePanes(QueueId owner, int step, int limit) = 0;
  // The arrows each side of the border while pane resizing is on.
  virtual void drawResizeArrows(bool active, bool blinkOn, int x, int y, int width, int height,
                                Canvas& canvas) const = 0;
};

}  // namespace r50

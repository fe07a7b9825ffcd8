#pragma once

#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "foundation/HandleList.h"
#include "kernel/Mutex.h"
#include "kernel/QueueId.h"
#include "servers/MenuPort.h"
#include "servers/WindowIdentity.h"

namespace r50 {

class Canvas;
class DataStorage;

// The menu server (component 14, a hosted server without a queue): the opening and closing of
// the menus, the items the current page adds to its menu, and the pane-resize mode in which the
// arrows move the border between the two panes of a split page. Every operation is a direct
// call; the server's lock guards only its own fields and is never held while the store, the
// group manager or a window is called.
class MenuServer final : public MenuPort {
 public:
  // An item the current page adds to its menu: the item window's identity and the page's tag.
  struct ExtraItem : HeapObject {
    WindowIdentity identity;
    std::uint16_t tag = 0;
    ListLinks<ExtraItem> links;
  };
  using ExtraItemList = HandleList<ExtraItem>;

  // The screen the panes share.
  static constexpr int kScreenSize = 320;
  // The arrows stand this far left and right of the border.
  static constexpr int kArrowDistance = 14;

  // `store` holds the page layouts (null: the device's own).
  explicit MenuServer(DataStorage* store = nullptr);
  ~MenuServer() override;
  MenuServer(const MenuServer&) = delete;
  MenuServer& operator=(const MenuServer&) = delete;

  // ---- The menus ----
  // The one place where menus are opened and closed. No menu window is built yet: opening a
  // menu shows nothing, and there is no menu open to close.
  void openMenu(std::int32_t menu, QueueId owner) override;
  void closeMenus(QueueId owner) override;

  // ---- The page's menu items ----
  void clearExtraItems() override;
  // Appended in the order they come.
  void addExtraItem(const WindowIdentity& identity, std::uint16_t tag) override;
  // Removes the first item with both the identity and the tag; false when there is none.
  bool removeExtraItem(const WindowIdentity& identity, std::uint16_t tag);
  int extraItemCount() const;
  // The item at `index` in list order; false past the end.
  bool extraItem(int index, WindowIdentity& identity, std::uint16_t& tag) const;

  // ---- Pane resizing ----
  void setPaneResize(bool on) override;
  bool paneResize() const override;
  // Whether a pane `paneWidth` wide may offer "Resize Window": it is narrower than the screen
  // and the page shown has two panes.
  bool canResize(int paneWidth, QueueId owner) const override;
  // Moves the border between the two panes of the page shown by `step` pixels, keeping the left
  // pane and the right pane at least `limit` wide; the page is stored and shown again through
  // the group manager at `owner`. False (nothing changed) unless the page has two panes, one of
  // them at the top left corner, and the border may move that way.
  bool resizePanes(QueueId owner, int step, int limit) override;
  // While the mode is on, in the blink phase's on half, an active pane shows an arrow each side
  // of the border it shares with the other pane.
  void drawResizeArrows(bool active, bool blinkOn, int x, int y, int width, int height,
                        Canvas& canvas) const override;

 private:
  DataStorage& store() const;

  DataStorage* store_;
  ExtraItemList extraItems_;
  std::uint8_t paneResize_ = 0;
  mutable Mutex lock_;
};

// The unit's one menu server.
MenuServer& menuServer();

// The `MenuServer` row of the task table (a hosted server without a queue): the argument is its
// ServerRegistration; it only registers the server so that the group manager finds it.
void menuServerEntry(void* registration);

}  // namespace r50

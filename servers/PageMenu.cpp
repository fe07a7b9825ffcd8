/*
 * Adds the page menu's extra items and closes the menus only when the menu server is both attached
 * and announced; otherwise each call does nothing.
 */
#include "servers/PageMenu.h"

#include "servers/MenuPort.h"
#include "servers/PaneGroup.h"
#include "servers/WindowEvent.h"

namespace r50 {

void PageMenu::rebuild() {
  if (!reachable()) return;
  menus_->clearExtraItems();
  const std::int16_t selected = panes_.selected();
  // The range check matters because the selection is -1 when no pane qualifies.
  if (selected >= 0 && selected < panes_.count()) panes_.at(selected).deliver(WindowEvent::MenuOpening);
  if (panes_.anyCustomizable()) menus_->addExtraItem(WindowIds::CustomizeItem, kCustomizeTag);
}

void PageMenu::closeMenus(QueueId owner) {
  if (reachable()) menus_->closeMenus(owner);
}

}  // namespace r50

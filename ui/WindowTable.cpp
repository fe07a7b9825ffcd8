#include "ui/WindowTable.h"

#include "graphics/GraphicsRegistry.h"
#include "storage/DataStorage.h"
#include "ui/FormWindow.h"

namespace r50 {

WindowTable::WindowTable(bool main, DataStorage* store, GraphicsRegistry* registry)
    : main_(main ? 1 : 0),
      store_(store != nullptr ? store : &dataStorage()),
      registry_(registry != nullptr ? registry : &graphicsRegistry()) {}

bool WindowTable::registerWindow(FormWindow& window) {
  Mutex::Guard guard(factoryLock_);
  window.setHandle(WindowHandle{static_cast<std::int16_t>(tableId_[0]), static_cast<std::int16_t>(tableId_[1]),
                                serial_++});
  return true;
}

}  // namespace r50

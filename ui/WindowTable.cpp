/*
 * Builds the window table and gives each registered window a handle stamped with the table's two
 * id halves and a serial.
 */
#include "ui/WindowTable.h"

#include "ui/FormWindow.h"

namespace r50 {

WindowTable::WindowTable(DataStorage& store, GraphicsRegistry& registry, bool main)
    : main_(main ? 1 : 0), store_(store), registry_(registry) {}

bool WindowTable::registerWindow(FormWindow& window) {
  Mutex::Guard guard(factoryLock_);
  // The post-increment hands out the old value, so the first window gets serial 0.
  window.setHandle(WindowHandle{static_cast<std::int16_t>(tableId_[0]), static_cast<std::int16_t>(tableId_[1]),
                                serial_++});
  return true;
}

}  // namespace r50

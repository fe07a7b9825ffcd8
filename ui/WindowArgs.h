#pragma once

#include <cstdint>

#include "foundation/SharedHandle.h"
#include "graphics/Canvas.h"
#include "kernel/Mutex.h"
#include "kernel/QueueId.h"
#include "servers/ManagedWindow.h"
#include "servers/WindowIdentity.h"
#include "ui/ScreenPorts.h"

namespace r50 {

class WindowTable;

// What the window factory makes a window from: its identity and pane, the group manager's queue
// that owns it, the lock of the windows, the screen's Canvas, the window table, the language of
// its texts and the ports of the services it may use.
struct WindowArgs {
  WindowIdentity identity;
  WindowPlace place;
  QueueId owner;
  Mutex* lock = nullptr;
  SharedHandle<Canvas> canvas;
  WindowTable* table = nullptr;
  std::uint32_t language = 0;
  ScreenPorts ports;
};

}  // namespace r50

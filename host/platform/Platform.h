#pragma once

#include "host/platform/Clock.h"
#include "host/platform/FlashFile.h"
#include "host/platform/LcdPanel.h"
#include "host/platform/Shell.h"
#include "host/platform/ThreadFactory.h"

namespace r50::platform {

// Everything of the host that the firmware may use, handed to it at start-up.
struct Platform {
  ThreadFactory& threads;
  Clock& clock;
  Shell& shell;
  // The flash memory's file; none when the settings are kept in memory only.
  FlashFile* flash = nullptr;
  // The display; none in runs that show nothing.
  LcdPanel* lcd = nullptr;
};

}  // namespace r50::platform

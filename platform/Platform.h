#pragma once

#include "platform/Clock.h"
#include "platform/FlashFile.h"
#include "platform/LcdPanel.h"
#include "platform/SerialLineFactory.h"
#include "platform/Shell.h"
#include "platform/ThreadFactory.h"
#include "platform/WaveOutput.h"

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
  // The sound output; none in runs that play nothing.
  WaveOutput* wave = nullptr;
  // The serial ports; none in runs without a data port.
  SerialLineFactory* serial = nullptr;
};

}  // namespace r50::platform

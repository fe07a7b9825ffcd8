#pragma once

#include "ui/ScreenPorts.h"

namespace r50 {

// The ports every window of the unit is handed: the unit's own servers.
ScreenPorts unitScreenPorts();

// The unit's group manager row: hands the manager the ports of this unit (the event generator's
// timers and battery watch, Audio for the key sounds, the window table for the interface
// start-up and its factory for the windows, the menu and mode servers) and runs it.
void unitGroupManagerEntry(void* unused);

}  // namespace r50

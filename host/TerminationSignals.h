#pragma once

#include <chrono>
#include <functional>

namespace r50::host {

// SIGTERM and SIGINT power the unit off as its PWR key does, so that no changed setting is lost.

// Keeps SIGTERM and SIGINT from interrupting any thread: called first in main, before any thread
// exists, so that every thread made later inherits it and only the watcher takes them.
void blockTerminationSignals();

// Starts the thread that waits for SIGTERM or SIGINT. On the first one it says so on stderr and
// asks the device to power off (`requestPowerOff`, tried again every 50 ms while it cannot be
// sent); the program then ends the way a power-off ends it. If the device has not finished
// (`poweredOff`) within `grace`, the program ends anyway with status 1, saying so. A second
// signal meanwhile ends it at once.
void watchTerminationSignals(std::function<bool()> requestPowerOff, std::function<bool()> poweredOff,
                             std::chrono::milliseconds grace = std::chrono::seconds(5));

}  // namespace r50::host

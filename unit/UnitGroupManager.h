#pragma once

#include <cstdint>

namespace r50 {

// The unit's group manager row: wires the manager to the servers of this unit and runs it.
// Until the event generator, the audio server and the window table are part of the unit, the
// manager gets the stand-in timers, no key sounds, the stand-in interface start and no windows.
void unitGroupManagerEntry(void* unused);

// The factory test mode the command line chose, handed to the group manager before the device
// starts (0 normal, 1 TEST, 2 LCDTEST, 3 TUNINGTEST).
void setUnitStartMode(std::uint8_t testMode);

}  // namespace r50

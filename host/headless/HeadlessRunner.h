#pragma once

#include <cstdint>
#include <iosfwd>

#include "host/ProgramPaths.h"
#include "kernel/StartMode.h"

namespace r50::host {

struct HeadlessOptions {
  bool realtime = false;
  std::uint32_t runForMs = 0;  // 0: until the device asks to exit
  StartMode mode;
  ProgramPaths paths;
};

// Runs the whole device without a window, in virtual time unless asked for real time, for the
// given device time or until the device powers off, then reports what it did on `report`.
// Returns the process's exit status. The device's threads are left as they are: the caller ends
// the process.
int runHeadless(const HeadlessOptions& options, std::ostream& report);

}  // namespace r50::host

#pragma once

#include "host/platform/Platform.h"
#include "kernel/Kernel.h"
#include "kernel/StartMode.h"

namespace r50 {

class TickThread;

// The running device's kernel objects, made by startDevice() and kept for the life of the
// process.
struct Device {
  Kernel& kernel;
  TickThread& tick;
  StartMode mode;
};

// Starts the firmware: enables the kernel lock, makes the kernel, creates the start-up task
// `Initialization` (priority 250) and runs it first, then starts the tick. Returns at once; the
// device goes on running on its own threads. Only once per process. An observer given here sees
// every task switch from the very first.
Device& startDevice(platform::Platform& platform, StartMode mode,
                    Kernel::SwitchObserver observer = nullptr, void* observerContext = nullptr);

// The start-up task's entry: constructs and starts every task of the task table in table order,
// calls each hosted server's entry, then serves the hosted servers' messages for ever.
void initializationEntry(void* argument);

}  // namespace r50

#pragma once

#include "platform/Platform.h"
#include "kernel/Kernel.h"
#include "kernel/StartMode.h"
#include "kernel/TaskTable.h"

namespace r50 {

class TickThread;

// The running device's kernel objects, made by startDevice() and kept for the life of the
// process.
struct Device {
  Kernel& kernel;
  TickThread& tick;
  StartMode mode;
};

// What a test or a trace may add to a device start.
struct StartOptions {
  // Sees every task switch from the very first.
  Kernel::SwitchObserver observer = nullptr;
  void* observerContext = nullptr;
  // The task table to start from: the unit's own (unit/UnitTaskTable.h) or a test's.
  TaskTableView table;
};

// Starts the firmware: enables the kernel lock, makes the kernel, creates the start-up task
// `Initialization` (priority 250) and runs it first, then starts the tick. Returns at once; the
// device goes on running on its own threads. Only once per process.
Device& startDevice(platform::Platform& platform, StartMode mode, StartOptions options = {});

// The mode the device was started in, for the servers whose entries act on it (the alarms are
// off in the factory test modes). Set by startDevice() before the first task runs; the normal
// mode until then.
const StartMode& startMode();

// The start-up task's entry; its argument is the TaskTableView to walk. It constructs and starts
// every task row in table order, calls each hosted server's entry, then serves the hosted
// servers' messages for ever from one shared queue.
void initializationEntry(void* table);

}  // namespace r50

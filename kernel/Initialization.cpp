#include "kernel/Initialization.h"

#include "kernel/Kernel.h"
#include "kernel/TaskTable.h"
#include "kernel/TickThread.h"

namespace r50 {

void initializationEntry(void*) {
  Kernel& kernel = Kernel::instance();
  for (const TaskRow& row : kTaskTable) {
    if (row.ownThread) {
      // A task that outranks this one (only the component server) runs at once, until it blocks.
      Task* task = new Task(row.priority, row.entry, row.stackSize, row.name);
      if (task != nullptr) kernel.startTask(*task);
    } else {
      row.entry(nullptr);
    }
  }
  // Serve the hosted servers' messages. Until they take messages, this waits on the shared
  // queue for ever, which lets the own-thread tasks run in priority order.
  for (;;) {
    kernel.lock().enter();
    kernel.blockCurrentTask(WaitReason::Queue);
  }
}

Device& startDevice(platform::Platform& platform, StartMode mode, Kernel::SwitchObserver observer,
                    void* observerContext) {
  kernelLock().enable();
  // The kernel, the tick and the device record live as long as the process, like the unit's.
  auto* kernel = new Kernel(platform);
  kernel->setSwitchObserver(observer, observerContext);
  auto* initialization = new Task(kInitializationPriority, &initializationEntry,
                                  kInitializationStackSize, "Initialization");
  kernel->startFirstTask(*initialization);
  auto* tick = new TickThread(*kernel);
  tick->start();
  return *new Device{*kernel, *tick, mode};
}

}  // namespace r50

#include "kernel/Initialization.h"

#include <array>

#include "kernel/Kernel.h"
#include "kernel/MessageQueue.h"
#include "kernel/ServerRegistration.h"
#include "kernel/TickThread.h"

namespace r50 {

namespace {

// Written once, before the first task runs; only read afterwards.
StartMode deviceStartMode;

// The hosted servers' handlers, by the slot of their own queue.
std::array<ServerHandler, 100> handlers{};

// Serves the hosted servers: every message in the shared queue goes to the handler of the slot
// it was addressed to; a slot without a handler drops it. Handlers run one at a time, here, at
// the start-up task's priority.
[[noreturn]] void dispatch(MessageQueue& shared) {
  for (;;) {
    SharedHandle<Message> message = shared.receive();
    ServerHandler handler =
        message->destinationIndex < handlers.size() ? handlers[message->destinationIndex] : nullptr;
    if (handler != nullptr) handler(message);
  }
}

}  // namespace

void initializationEntry(void* argument) {
  Kernel& kernel = Kernel::instance();
  const TaskTableView table = *static_cast<const TaskTableView*>(argument);
  SharedHandle<MessageQueue> shared;
  for (const TaskRow& row : table) {
    if (row.ownThread) {
      // A task that outranks this one (only the component server) runs at once, until it blocks.
      Task* task = new Task(row.priority, row.entry, row.stackSize, row.name, row.argument);
      if (task != nullptr) kernel.startTask(*task);
      continue;
    }
    if (!shared) shared = SharedHandle<MessageQueue>(new MessageQueue);
    ServerRegistration registration;
    registration.sharedQueue = shared;
    row.entry(&registration);
    if (registration.queueIndex >= 0 && static_cast<std::size_t>(registration.queueIndex) < handlers.size()) {
      handlers[static_cast<std::size_t>(registration.queueIndex)] = registration.handler;
    }
  }
  if (shared) dispatch(*shared);
}

const StartMode& startMode() { return deviceStartMode; }

Device& startDevice(platform::Platform& platform, StartMode mode, StartOptions options) {
  deviceStartMode = mode;
  kernelLock().enable();
  // The kernel, the tick and the device record live as long as the process, like the unit's.
  auto* kernel = new Kernel(platform);
  kernel->setSwitchObserver(options.observer, options.observerContext);
  auto* table = new TaskTableView(options.table);
  auto* initialization = new Task(kInitializationPriority, &initializationEntry,
                                  kInitializationStackSize, "Initialization", table);
  kernel->startFirstTask(*initialization);
  auto* tick = new TickThread(*kernel);
  tick->start();
  return *new Device{*kernel, *tick, mode};
}

}  // namespace r50

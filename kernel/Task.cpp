#include "kernel/Task.h"

#include "kernel/Kernel.h"

namespace r50 {

Task::Task(std::uint8_t priority, TaskEntry entry, std::uint32_t stackSize, const char* name,
           void* argument)
    : waiterNode_(new WaiterNode(*this)),
      priority_(priority),
      entry_(entry),
      argument_(argument),
      stackSize_(stackSize),
      name_(name) {
  thread_ = Kernel::instance().threads().createTaskThread(name, stackSize, [this] { run(); });
}

void Task::run() {
  entry_(argument_);
  Kernel::instance().exitTask();
}

}  // namespace r50

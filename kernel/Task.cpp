#include "kernel/Task.h"

#include "kernel/Kernel.h"

namespace r50 {

namespace {
// The task whose thread this is; null on every host thread that is not a task's.
thread_local Task* taskOfThisThread = nullptr;
}  // namespace

Task* Task::ofThisThread() { return taskOfThisThread; }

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
  taskOfThisThread = this;
  entry_(argument_);
  Kernel::instance().exitTask();
}

}  // namespace r50

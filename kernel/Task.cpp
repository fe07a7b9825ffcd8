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
  Kernel& kernel = Kernel::instance();
  thread_ = kernel.threads().createTaskThread(name, stackSize, [this] { run(); });
  section_.thread = thread_.get();
  kernel.lock().addTaskSection(section_);
}

void Task::run() {
  taskOfThisThread = this;
  platform::thisTaskSection = &section_;
  entry_(argument_);
  Kernel::instance().exitTask();
  // The thread ends here: it no longer runs device code.
  platform::thisTaskSection = nullptr;
}

}  // namespace r50

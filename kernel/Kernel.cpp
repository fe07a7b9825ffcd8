#include "kernel/Kernel.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

namespace r50 {

namespace {
Kernel* theKernel = nullptr;
}

Kernel::Kernel(platform::Platform& platform) : platform_(platform), lock_(kernelLock()) {
  if (theKernel != nullptr) {
    std::fprintf(stderr, "r50emu: a second kernel was started in one process\n");
    std::abort();
  }
  theKernel = this;
}

Kernel& Kernel::instance() {
  assert(theKernel != nullptr);
  return *theKernel;
}

bool Kernel::exists() { return theKernel != nullptr; }

void Kernel::setSwitchObserver(SwitchObserver observer, void* context) {
  KernelLock::Guard guard(lock_);
  observer_ = observer;
  observerContext_ = context;
}

void Kernel::makeCurrent(Task& task) {
  Task* from = current_;
  task.state_ = TaskState::Running;
  current_ = &task;
  ++switchCount_;
  if (observer_ != nullptr) observer_(observerContext_, from, &task);
}

void Kernel::preemptCurrent() {
  current_->state_ = TaskState::Ready;
  ready_.insert(*current_);
}

void Kernel::switchContext(Task& from, Task& to) {
  assert(lock_.nesting() == 1 && "a task may only give the processor away from its outermost kernel call");
  from.thread_->disallow();
  to.thread_->allow();
  lock_.leave();
  from.thread_->waitForTurn();
}

void Kernel::startFirstTask(Task& task) {
  KernelLock::Guard guard(lock_);
  assert(current_ == nullptr);
  makeCurrent(task);
  task.thread_->allow();
}

void Kernel::runOrMakeReady(Task& task) {
  // Inside an interrupt nothing switches: the bracket decides as it ends.
  if (interruptNesting_ == 0 && current_ != nullptr && task.priority_ > current_->priority_) {
    Task& from = *current_;
    preemptCurrent();
    makeCurrent(task);
    switchContext(from, task);
  } else {
    task.state_ = TaskState::Ready;
    ready_.insert(task);
    lock_.leave();
  }
}

void Kernel::startTask(Task& task) {
  lock_.enter();
  assert(task.state_ == TaskState::New);
  runOrMakeReady(task);
}

void Kernel::blockCurrentTask(WaitReason reason) {
  assert(lock_.isHeldByCaller() && interruptNesting_ == 0);
  Task& from = *current_;
  from.waitReason_ = reason;
  from.state_ = TaskState::Blocked;
  blocked_.insert(from);
  // Idle never blocks, so there is always a task ready to take over.
  Task* next = ready_.popHead();
  assert(next != nullptr);
  makeCurrent(*next);
  switchContext(from, *next);
}

void Kernel::unblock(Task& task) {
  assert(lock_.isHeldByCaller() && task.state_ == TaskState::Blocked);
  blocked_.remove(task);
  task.waitReason_ = WaitReason::None;
}

void Kernel::makeReady(Task& task) {
  unblock(task);
  task.state_ = TaskState::Ready;
  ready_.insert(task);
}

void Kernel::wakeTask(Task& task) {
  unblock(task);
  runOrMakeReady(task);
}

void Kernel::reschedule() {
  assert(lock_.isHeldByCaller());
  Task* head = ready_.head();
  if (interruptNesting_ == 0 && head != nullptr && head->priority_ > current_->priority_) {
    Task& from = *current_;
    ready_.remove(*head);
    preemptCurrent();
    makeCurrent(*head);
    switchContext(from, *head);
  } else {
    lock_.leave();
  }
}

void Kernel::changePriority(Task& task, std::uint8_t priority) {
  assert(lock_.isHeldByCaller());
  TaskList* list = ready_.contains(task) ? &ready_ : blocked_.contains(task) ? &blocked_ : nullptr;
  if (list != nullptr) list->remove(task);
  task.priority_ = priority;
  if (list != nullptr) list->insert(task);
}

void Kernel::exitTask() {
  lock_.enter();
  Task& finished = *current_;
  finished.state_ = TaskState::Finished;
  Task* next = ready_.popHead();
  assert(next != nullptr);
  makeCurrent(*next);
  next->thread_->allow();
  lock_.leave();
}

void Kernel::enterInterrupt() {
  // Waits until no task is inside a kernel operation.
  lock_.enter();
  if (interruptNesting_++ == 0 && current_ != nullptr) current_->thread_->suspend();
  timeSlice_ = false;
}

void Kernel::leaveInterrupt() {
  assert(lock_.isHeldByCaller() && interruptNesting_ > 0);
  if (--interruptNesting_ == 0 && current_ != nullptr) {
    Task* head = ready_.head();
    if (head != nullptr && (head->priority_ > current_->priority_ ||
                            (timeSlice_ && head->priority_ == current_->priority_))) {
      ready_.remove(*head);
      preemptCurrent();
      makeCurrent(*head);
    }
    current_->thread_->allow();
  }
  lock_.leave();
}

}  // namespace r50

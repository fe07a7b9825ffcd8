#include "kernel/Kernel.h"

#include "kernel/KernelCheck.h"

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
  lock_.attach(platform_.threads, &Kernel::runningThread, this);
}

platform::TaskThread* Kernel::runningThread(void* kernel) {
  Task* running = static_cast<Kernel*>(kernel)->current_.load(std::memory_order_seq_cst);
  return running != nullptr ? running->thread_.get() : nullptr;
}

Kernel& Kernel::instance() {
  kernelCheck(theKernel != nullptr, "the kernel was used before it was made");
  return *theKernel;
}

bool Kernel::exists() { return theKernel != nullptr; }

bool Kernel::callerIsRunningTask() const {
  return current() == nullptr || Task::ofThisThread() == current();
}

void Kernel::setSwitchObserver(SwitchObserver observer, void* context) {
  KernelLock::Guard guard(lock_);
  observer_ = observer;
  observerContext_ = context;
}

void Kernel::makeCurrent(Task& task) {
  Task* from = current();
  task.state_ = TaskState::Running;
  // Sequentially consistent: a closer of the lock's gate reads it after publishing its closing
  // (see KernelLock).
  current_.store(&task, std::memory_order_seq_cst);
  ++switchCount_;
  if (observer_ != nullptr) observer_(observerContext_, from, &task);
}

void Kernel::preemptCurrent() {
  current()->state_ = TaskState::Ready;
  ready_.insert(*current());
}

void Kernel::switchContext(Task& from, Task& to) {
  kernelCheck(lock_.nesting() == 1,
              "a task gave the processor away inside a nested kernel operation");
  from.thread_->disallow();
  to.thread_->allow();
  lock_.leave();
  from.thread_->waitForTurn();
}

void Kernel::startFirstTask(Task& task) {
  KernelLock::Guard guard(lock_);
  kernelCheck(current() == nullptr, "a second first task was started");
  makeCurrent(task);
  task.thread_->allow();
}

void Kernel::runOrMakeReady(Task& task) {
  // Inside an interrupt nothing switches: the bracket decides as it ends.
  if (interruptNesting_ == 0 && current() != nullptr && task.priority_ > current()->priority_) {
    Task& from = *current();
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
  kernelCheck(task.state_ == TaskState::New, "a task was started twice");
  runOrMakeReady(task);
}

void Kernel::blockCurrentTask(WaitReason reason) {
  kernelCheck(interruptNesting_ == 0, "a task blocked inside an interrupt bracket");
  kernelCheck(lock_.isHeldByCaller() && lock_.nesting() == 1,
              "a task blocked inside a nested kernel operation");
  kernelCheck(callerIsRunningTask(), "a thread blocked that is not the running task's");
  Task& from = *current();
  from.waitReason_ = reason;
  from.state_ = TaskState::Blocked;
  blocked_.insert(from);
  // Idle never blocks, so there is always a task ready to take over.
  Task* next = ready_.popHead();
  kernelCheck(next != nullptr, "no task was left ready to run");
  makeCurrent(*next);
  switchContext(from, *next);
}

void Kernel::unblock(Task& task) {
  kernelCheck(lock_.isHeldByCaller() && task.state_ == TaskState::Blocked,
              "a task that was not blocked was woken");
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
  kernelCheck(lock_.isHeldByCaller(), "the kernel lock was not held for a reschedule");
  Task* head = ready_.head();
  if (interruptNesting_ == 0 && head != nullptr && head->priority_ > current()->priority_) {
    Task& from = *current();
    ready_.remove(*head);
    preemptCurrent();
    makeCurrent(*head);
    switchContext(from, *head);
  } else {
    lock_.leave();
  }
}

void Kernel::changePriority(Task& task, std::uint8_t priority) {
  kernelCheck(lock_.isHeldByCaller(), "the kernel lock was not held for a change of priority");
  TaskList* list = ready_.contains(task) ? &ready_ : blocked_.contains(task) ? &blocked_ : nullptr;
  if (list != nullptr) list->remove(task);
  task.priority_ = priority;
  if (list != nullptr) list->insert(task);
}

void Kernel::exitTask() {
  lock_.enter();
  Task& finished = *current();
  finished.state_ = TaskState::Finished;
  Task* next = ready_.popHead();
  kernelCheck(next != nullptr, "no task was left ready to run");
  makeCurrent(*next);
  // The finished thread gives its permission away like any task that stops running, so that it
  // never answers for a processor it no longer holds.
  finished.thread_->disallow();
  next->thread_->allow();
  lock_.leave();
}

bool Kernel::beginHostCall() {
  lock_.enter();
  if (current() == nullptr || interruptNesting_ != 0 || lock_.nesting() != 1 ||
      !callerIsRunningTask() || platform_.clock.isVirtual()) {
    return false;
  }
  // As blocking, except that the thread goes on to its host call instead of waiting for its turn.
  Task& from = *current();
  from.waitReason_ = WaitReason::HostCall;
  from.state_ = TaskState::Blocked;
  blocked_.insert(from);
  Task* next = ready_.popHead();
  kernelCheck(next != nullptr, "no task was left ready to run");
  makeCurrent(*next);
  from.thread_->disallow();
  next->thread_->allow();
  lock_.leave();
  // Outside device code the thread is no longer the running task: it enters the kernel lock as
  // interrupt sources do until it runs again.
  platform::thisThreadSection.taskSide = false;
  return true;
}

void Kernel::endHostCall(bool leftDeviceCode) {
  if (!leftDeviceCode) {
    lock_.leave();
    return;
  }
  // The call's return is the task's wake-up: from outside device code, like any interrupt source.
  Task* self = Task::ofThisThread();
  enterInterrupt();
  kernelCheck(self != nullptr && self->state_ == TaskState::Blocked &&
                  self->waitReason_ == WaitReason::HostCall,
              "a blocking host call ended that had not begun");
  makeReady(*self);
  leaveInterrupt();
  self->thread_->waitForTurn();
  platform::thisThreadSection.taskSide = true;
}

void Kernel::enterInterrupt() {
  // Waits until no task is inside a kernel operation.
  lock_.enter();
  kernelCheck(current() == nullptr || Task::ofThisThread() != current(),
              "the running task entered an interrupt bracket");
  if (interruptNesting_++ == 0 && current() != nullptr) current()->thread_->suspend();
  timeSlice_ = false;
}

void Kernel::leaveInterrupt() {
  kernelCheck(lock_.isHeldByCaller() && interruptNesting_ > 0,
              "an interrupt bracket was left that was not entered on this thread");
  if (--interruptNesting_ == 0 && current() != nullptr) {
    Task* head = ready_.head();
    if (head != nullptr && (head->priority_ > current()->priority_ ||
                            (timeSlice_ && head->priority_ == current()->priority_))) {
      ready_.remove(*head);
      preemptCurrent();
      makeCurrent(*head);
    }
    current()->thread_->allow();
  }
  lock_.leave();
}

}  // namespace r50

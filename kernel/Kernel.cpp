/*
 * Holds the process's single kernel and moves the processor between task threads. The current
 * task, the ready and blocked lists and the interrupt nesting change only under the kernel lock. A
 * task giving the processor away marks itself, takes the next task, makes it current and then
 * switchContext() disallows its own thread, allows the next one's and waits for its turn. Non-task
 * threads act inside interrupt brackets: the outermost entry suspends the running thread, and the
 * outermost leave picks who runs and allows that thread.
 */
#include "kernel/Kernel.h"

#include "kernel/KernelCheck.h"

#include <cstdio>
#include <cstdlib>

namespace r50 {

namespace {
// Set once by the constructor and never cleared.
Kernel* theKernel = nullptr;
}

// A second construction aborts instead of replacing theKernel, so instance() always names the
// first kernel.
Kernel::Kernel(platform::Platform& platform) : platform_(platform), lock_(kernelLock()) {
  if (theKernel != nullptr) {
    std::fprintf(stderr, "r50emu: a second kernel was started in one process\n");
    std::abort();
  }
  theKernel = this;
  lock_.attach(platform_.threads);
}

Kernel& Kernel::instance() {
  kernelCheck(theKernel != nullptr, "the kernel was used before it was made");
  return *theKernel;
}

bool Kernel::exists() { return theKernel != nullptr; }

bool Kernel::callerIsRunningTask() const {
  // Before startFirstTask() current_ is null, so any thread counts as the running task.
  return current_ == nullptr || Task::ofThisThread() == current_;
}

void Kernel::setSwitchObserver(SwitchObserver observer, void* context) {
  KernelLock::Guard guard(lock_);
  observer_ = observer;
  observerContext_ = context;
}

// Does not take the task out of the ready list; callers pop or remove it first. The observer sees
// a null `from` for the first task.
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
  // At depth 1 the single leave() below frees the lock entirely; deeper, the outgoing thread would
  // keep holding it while the next task runs.
  kernelCheck(lock_.nesting() == 1,
              "a task gave the processor away inside a nested kernel operation");
  // The next thread is allowed before the lock is left, so it may start but cannot finish entering
  // the lock until leave(). waitForTurn() returns once a later switch allows this thread.
  from.thread_->disallow();
  to.thread_->allow();
  lock_.leave();
  from.thread_->waitForTurn();
}

void Kernel::startFirstTask(Task& task) {
  KernelLock::Guard guard(lock_);
  kernelCheck(current_ == nullptr, "a second first task was started");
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
    // Both branches release the lock that startTask() or wakeTask()'s caller entered.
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
  Task& from = *current_;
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
  // Unlike wakeTask(), this leaves the lock held.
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
  if (interruptNesting_ == 0 && head != nullptr && head->priority_ > current_->priority_) {
    Task& from = *current_;
    // The head is removed before the runner is put back, so the runner cannot be picked again.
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
  // A running task is in neither list and just takes the new priority.
  TaskList* list = ready_.contains(task) ? &ready_ : blocked_.contains(task) ? &blocked_ : nullptr;
  if (list != nullptr) list->remove(task);
  task.priority_ = priority;
  if (list != nullptr) list->insert(task);
}

// No switchContext(): the finished thread never waits for a turn again and is in no list, so it is
// never chosen.
void Kernel::exitTask() {
  lock_.enter();
  Task& finished = *current_;
  finished.state_ = TaskState::Finished;
  Task* next = ready_.popHead();
  kernelCheck(next != nullptr, "no task was left ready to run");
  makeCurrent(*next);
  next->thread_->allow();
  lock_.leave();
}

bool Kernel::beginHostCall() {
  lock_.enter();
  if (current_ == nullptr || interruptNesting_ != 0 || lock_.nesting() != 1 ||
      !callerIsRunningTask() || platform_.clock.isVirtual()) {
    // The lock stays entered on this path; endHostCall(false) leaves it, so the host call runs
    // under it.
    return false;
  }
  // As blocking, except that the thread goes on to its host call instead of waiting for its turn.
  Task& from = *current_;
  from.waitReason_ = WaitReason::HostCall;
  from.state_ = TaskState::Blocked;
  blocked_.insert(from);
  Task* next = ready_.popHead();
  kernelCheck(next != nullptr, "no task was left ready to run");
  makeCurrent(*next);
  from.thread_->disallow();
  next->thread_->allow();
  lock_.leave();
  // Outside device code the thread enters the kernel lock as interrupt sources do.
  platform::thisTaskSection = nullptr;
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
  // leaveInterrupt() allows this thread only if it picked this task, or a later switch does.
  self->thread_->waitForTurn();
  // Restored only after the task runs again.
  platform::thisTaskSection = &self->section_;
}

void Kernel::enterInterrupt() {
  // Waits until no task is inside a kernel operation.
  lock_.enter();
  kernelCheck(current_ == nullptr || Task::ofThisThread() != current_,
              "the running task entered an interrupt bracket");
  // Only the outermost entry suspends the runner: nesting goes 0 to 1 suspends, 1 to 2 does not.
  if (interruptNesting_++ == 0 && current_ != nullptr) current_->thread_->suspend();
  // Cleared at every entry, so setTimeSlice() counts only when called inside this bracket.
  timeSlice_ = false;
}

void Kernel::leaveInterrupt() {
  kernelCheck(lock_.isHeldByCaller() && interruptNesting_ > 0,
              "an interrupt bracket was left that was not entered on this thread");
  if (--interruptNesting_ == 0 && current_ != nullptr) {
    Task* head = ready_.head();
    if (head != nullptr && (head->priority_ > current_->priority_ ||
                            (timeSlice_ && head->priority_ == current_->priority_))) {
      ready_.remove(*head);
      preemptCurrent();
      makeCurrent(*head);
    }
    // Allows the thread of whichever task is now current, the new one or the same one.
    current_->thread_->allow();
  }
  lock_.leave();
}

}  // namespace r50

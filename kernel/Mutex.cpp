#include "kernel/Mutex.h"

#include "kernel/Kernel.h"
#include "kernel/KernelLock.h"

namespace r50 {

namespace {
// The calling task; null before the kernel runs, when only one thread can use a mutex anyway.
Task* callingTask() { return Kernel::exists() ? Kernel::instance().currentTask() : nullptr; }
}  // namespace

void Mutex::lock() {
  KernelLock& lock = kernelLock();
  lock.enter();
  Task* caller = callingTask();
  if (++count_ <= 1) {
    owner_ = caller;
    ownerBasePriority_ = caller != nullptr ? caller->priority() : 0;
    lock.leave();
    return;
  }
  if (owner_ == caller) {
    ++recursion_;
    lock.leave();
    return;
  }
  Kernel& kernel = Kernel::instance();
  if (owner_->priority() < caller->priority()) kernel.changePriority(*owner_, caller->priority());
  waiters_.add(*caller);
  // Runs again as the owner: unlock hands the mutex over before waking it.
  kernel.blockCurrentTask(WaitReason::Mutex);
}

void Mutex::unlock() {
  KernelLock& lock = kernelLock();
  lock.enter();
  if (--count_ <= 0) {
    owner_ = nullptr;
    lock.leave();
    return;
  }
  if (recursion_ != 0) {
    --recursion_;
    lock.leave();
    return;
  }
  // Waiters exist: drop back to the priority held before any inheritance and hand over.
  Kernel& kernel = Kernel::instance();
  if (owner_ != nullptr) kernel.changePriority(*owner_, ownerBasePriority_);
  Task* next = waiters_.takeHead();
  owner_ = next;
  ownerBasePriority_ = next->priority();
  kernel.wakeTask(*next);
}

}  // namespace r50

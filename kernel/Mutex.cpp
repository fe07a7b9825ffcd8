#include "kernel/Mutex.h"

#include "kernel/Kernel.h"
#include "kernel/KernelCheck.h"
#include "kernel/KernelLock.h"

namespace r50 {

namespace {
// Lock held. The calling task; null before the kernel runs, when only one thread can use a mutex
// anyway. A mutex is taken for the running task, so only its own thread may use it: a host
// thread would otherwise lock it on that task's behalf.
Task* callingTask() {
  if (!Kernel::exists()) return nullptr;
  Kernel& kernel = Kernel::instance();
  kernelCheck(kernel.callerIsRunningTask(),
              "a mutex was used from a thread that is not the running task's");
  return kernel.currentTask();
}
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
  callingTask();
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

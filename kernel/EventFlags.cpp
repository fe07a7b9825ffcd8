#include "kernel/EventFlags.h"

#include "kernel/Kernel.h"
#include "kernel/KernelCheck.h"
#include "kernel/KernelLock.h"

namespace r50 {

void EventFlags::wait() {
  KernelLock& lock = kernelLock();
  lock.enter();
  kernelCheck(!Kernel::exists() || Kernel::instance().callerIsRunningTask(),
              "event flags were waited on from a thread that is not the running task's");
  if (complete()) {
    flags_ = 0;
    lock.leave();
    return;
  }
  Kernel& kernel = Kernel::instance();
  waiters_.add(*kernel.currentTask());
  kernel.blockCurrentTask(WaitReason::EventFlags);
}

void EventFlags::set(std::uint32_t bits) {
  KernelLock& lock = kernelLock();
  lock.enter();
  flags_ |= bits;
  if (!complete()) {
    lock.leave();
    return;
  }
  if (waiters_.isEmpty()) {
    // Nobody to release: the completed mask stays for the next wait to consume.
    lock.leave();
    return;
  }
  flags_ = 0;
  // From the last waiter to the first: each joins the ready tasks behind its equals, so among
  // waiters of one priority the one that came last runs first.
  Kernel& kernel = Kernel::instance();
  waiters_.releaseAllFromTail([&kernel](Task& task) { kernel.makeReady(task); });
  kernel.reschedule();
}

}  // namespace r50

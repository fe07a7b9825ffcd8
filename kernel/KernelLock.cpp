#include "kernel/KernelLock.h"

#include <chrono>
#include <thread>

#include "platform/TaskThread.h"

namespace r50 {

KernelLock& kernelLock() {
  static KernelLock lock;
  return lock;
}

void KernelLock::attach(platform::ThreadFactory& threads) {
  kernelCheck(threads_ == nullptr && owner_.load(std::memory_order_relaxed) == nullptr,
              "the kernel lock was bound to the host's threads twice, or while held");
  threads_ = &threads;
  taskPath_ = threads.fenceAllThreads();
}

void KernelLock::addTaskSection(platform::TaskSection& section) {
  platform::TaskSection* head = sections_.load(std::memory_order_relaxed);
  do {
    section.next = head;
  } while (!sections_.compare_exchange_weak(head, &section, std::memory_order_release,
                                            std::memory_order_relaxed));
}

bool KernelLock::isHeldByCaller() const {
  const platform::TaskSection* section = taskPath_ ? platform::thisTaskSection : nullptr;
  if (section != nullptr) return section->depth.load(std::memory_order_relaxed) != 0;
  return owner_.load(std::memory_order_relaxed) == callerId();
}

std::uint16_t KernelLock::nesting() const {
  const platform::TaskSection* section = taskPath_ ? platform::thisTaskSection : nullptr;
  if (section != nullptr) {
    return static_cast<std::uint16_t>(section->depth.load(std::memory_order_relaxed) &
                                      (kThroughSpinLock - 1));
  }
  return owner_.load(std::memory_order_relaxed) == callerId() ? nesting_ : 0;
}

void KernelLock::enterThroughSpinLock(platform::TaskSection* section) {
  const void* self = callerId();
  // Only the caller itself can have stored its own id, so a relaxed read is exact here.
  if (owner_.load(std::memory_order_relaxed) == self) {  // a thread that is not a task, nesting
    ++nesting_;
    return;
  }
  // A task's depth is still 0 while it waits here, so the park signal can stop it here.
  acquire();
  owner_.store(self, std::memory_order_relaxed);
  if (section != nullptr) {
    section->depth.store(kThroughSpinLock | 1, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
  } else {
    nesting_ = 1;
  }
  if (taskPath_) closeGate(section);
}

void KernelLock::leaveTaskOtherwise(platform::TaskSection& section, std::uint32_t depth) {
  kernelCheck((depth & (kThroughSpinLock - 1)) != 0,
              "the kernel lock was left by a thread that does not hold it");
  if (depth != (kThroughSpinLock | 1)) {
    section.depth.store(depth - 1, std::memory_order_relaxed);
    return;
  }
  releaseSpinLock();
  section.depth.store(0, std::memory_order_release);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (section.parkDeferred.load(std::memory_order_relaxed) != 0) takeUpDeferredPark(section);
}

void KernelLock::closeGate(const platform::TaskSection* own) {
  gate_.store(1, std::memory_order_seq_cst);
  kernelCheck(threads_->fenceAllThreads(), "the host stopped fencing its threads");
  // A task inside a kernel operation is out within microseconds; one that was stopped by the host
  // takes longer, so after a short spin the wait naps.
  for (const platform::TaskSection* section = sections_.load(std::memory_order_acquire);
       section != nullptr; section = section->next) {
    if (section == own) continue;
    for (int spin = 0; section->depth.load(std::memory_order_acquire) != 0; ++spin) {
      if (spin >= 2000) std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
  }
}

void KernelLock::releaseSpinLock() {
  // The gate opens before the spin lock is freed: the next holder finds it open and closes it.
  if (taskPath_) gate_.store(0, std::memory_order_release);
  owner_.store(nullptr, std::memory_order_relaxed);
  state_.store(0, std::memory_order_release);
}

void KernelLock::stepBackOut(platform::TaskSection& section) {
  section.depth.store(0, std::memory_order_release);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (section.parkDeferred.load(std::memory_order_relaxed) != 0) takeUpDeferredPark(section);
}

void KernelLock::takeUpDeferredPark(platform::TaskSection& section) {
  section.parkDeferred.store(0, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  section.thread->stopIfSuspended();
}

void KernelLock::acquire() {
  if (state_.exchange(1, std::memory_order_acquire) == 0) return;
  // A holder is inside a kernel operation for microseconds at most: spin a little first.
  for (int spin = 0; spin < 2000; ++spin) {
    if (state_.load(std::memory_order_relaxed) == 0 &&
        state_.exchange(1, std::memory_order_acquire) == 0) {
      return;
    }
  }
  // The holder is stopped or slow: nap until it lets go.
  for (;;) {
    std::this_thread::sleep_for(std::chrono::microseconds(20));
    if (state_.load(std::memory_order_relaxed) == 0 &&
        state_.exchange(1, std::memory_order_acquire) == 0) {
      return;
    }
  }
}

}  // namespace r50

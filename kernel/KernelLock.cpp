#include "kernel/KernelLock.h"

#include <chrono>
#include <thread>

namespace r50 {

KernelLock& kernelLock() {
  static KernelLock lock;
  return lock;
}

void KernelLock::attach(platform::ThreadFactory& threads,
                        platform::TaskThread* (*running)(void* context), void* context) {
  kernelCheck(owner_.load(std::memory_order_relaxed) == nullptr &&
                  platform::thisThreadSection.depth.load(std::memory_order_relaxed) == 0,
              "the kernel lock was bound to a kernel while held");
  threads_ = &threads;
  running_ = running;
  runningContext_ = context;
  attached_.store(true, std::memory_order_release);
}

bool KernelLock::isHeldByCaller() const {
  const platform::ThreadSection& section = platform::thisThreadSection;
  if (attached_.load(std::memory_order_relaxed)) {
    return isEnabled() && section.depth.load(std::memory_order_relaxed) != 0;
  }
  // Only the caller itself can have stored its own record, so a relaxed read is exact here.
  return owner_.load(std::memory_order_relaxed) == &section;
}

std::uint16_t KernelLock::nesting() const {
  const platform::ThreadSection& section = platform::thisThreadSection;
  if (attached_.load(std::memory_order_relaxed)) {
    return isEnabled() ? static_cast<std::uint16_t>(section.depth.load(std::memory_order_relaxed))
                       : 0;
  }
  return owner_.load(std::memory_order_relaxed) == &section ? nesting_ : 0;
}

void KernelLock::enterSlow() {
  platform::ThreadSection& section = platform::thisThreadSection;
  if (!attached_.load(std::memory_order_relaxed)) {
    if (owner_.load(std::memory_order_relaxed) != &section) {
      acquire();
      owner_.store(&section, std::memory_order_relaxed);
    }
    ++nesting_;
    return;
  }
  // The depth is still 0 while the thread waits for the spin lock: a suspension can stop it there.
  acquire();
  owner_.store(&section, std::memory_order_relaxed);
  section.depth.store(1, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (!section.taskSide) {
    gateClosed_ = true;
    threads_->closeGate(running_, runningContext_);
  }
}

void KernelLock::leaveSlow() {
  // The gate opens before the spin lock is freed: the next closer finds it open.
  if (gateClosed_) {
    gateClosed_ = false;
    threads_->openGate();
  }
  owner_.store(nullptr, std::memory_order_relaxed);
  release();
}

void KernelLock::stepBackOut(platform::ThreadSection& section) {
  section.depth.store(0, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (section.signalDeferred.load(std::memory_order_relaxed) != 0) serviceDeferredSignal(section);
}

void KernelLock::serviceDeferredSignal(platform::ThreadSection& section) {
  section.signalDeferred.store(0, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  threads_->serviceDeferredSignal();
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

void KernelLock::release() { state_.store(0, std::memory_order_release); }

}  // namespace r50

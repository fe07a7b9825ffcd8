#include "kernel/KernelLock.h"

#include "kernel/KernelCheck.h"

#include <chrono>
#include <thread>

namespace r50 {

namespace {
// The address of a thread-local byte identifies the calling host thread cheaply.
thread_local char threadMarker;
const void* callerId() { return &threadMarker; }
}  // namespace

KernelLock& kernelLock() {
  static KernelLock lock;
  return lock;
}

void KernelLock::enter() {
  if (!isEnabled()) return;
  const void* self = callerId();
  // Only the caller itself can have stored its own id, so a relaxed read is exact here.
  if (owner_.load(std::memory_order_relaxed) != self) {
    acquire();
    owner_.store(self, std::memory_order_relaxed);
  }
  ++nesting_;
}

void KernelLock::leave() {
  if (!isEnabled()) return;
  kernelCheck(owner_.load(std::memory_order_relaxed) == callerId() && nesting_ > 0,
              "the kernel lock was left by a thread that does not hold it");
  if (--nesting_ == 0) {
    owner_.store(nullptr, std::memory_order_relaxed);
    release();
  }
}

bool KernelLock::isHeldByCaller() const {
  return owner_.load(std::memory_order_relaxed) == callerId();
}

void KernelLock::acquire() {
  if (state_.exchange(1, std::memory_order_acquire) == 0) return;
  // A task inside a kernel operation holds it for microseconds at most: spin a little first.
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

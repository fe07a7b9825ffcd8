#include "kernel/KernelLock.h"

#include <cassert>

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
  assert(owner_.load(std::memory_order_relaxed) == callerId() && nesting_ > 0);
  if (--nesting_ == 0) {
    owner_.store(nullptr, std::memory_order_relaxed);
    release();
  }
}

bool KernelLock::isHeldByCaller() const {
  return owner_.load(std::memory_order_relaxed) == callerId();
}

void KernelLock::acquire() {
  int c = 0;
  if (state_.compare_exchange_strong(c, 1, std::memory_order_acquire)) return;
  if (c != 2) c = state_.exchange(2, std::memory_order_acquire);
  while (c != 0) {
    state_.wait(2, std::memory_order_relaxed);
    c = state_.exchange(2, std::memory_order_acquire);
  }
}

void KernelLock::release() {
  if (state_.exchange(0, std::memory_order_release) == 2) state_.notify_one();
}

}  // namespace r50

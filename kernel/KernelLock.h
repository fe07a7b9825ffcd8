#pragma once

#include <atomic>
#include <cstdint>

namespace r50 {

// The one lock over all kernel state: task lists, the current task, queues, reference counts and
// the device heap. It is recursive per host thread, so a kernel operation may call another
// (a reference count changed inside a send). Until start-up enables it, entering and leaving do
// nothing, as on the unit before the scheduler runs.
//
// It is taken all the time and almost never contended: only one task runs at a time, so the only
// rivals are the interrupt sources, which come every 20 ms. Taking it costs one atomic exchange
// and leaving it a plain store; a rare waiter spins a little and then naps briefly until the lock
// is free, instead of being woken by the holder, which would cost every holder a second atomic
// operation.
class KernelLock {
 public:
  KernelLock() = default;
  KernelLock(const KernelLock&) = delete;
  KernelLock& operator=(const KernelLock&) = delete;

  void enable() { enabled_.store(true, std::memory_order_release); }
  bool isEnabled() const { return enabled_.load(std::memory_order_acquire); }

  void enter();
  void leave();

  // True when the calling host thread holds the lock.
  bool isHeldByCaller() const;
  // Nesting depth of the holder; only meaningful to the holder itself.
  uint16_t nesting() const { return nesting_; }

  class Guard {
   public:
    explicit Guard(KernelLock& lock) : lock_(lock) { lock_.enter(); }
    ~Guard() { lock_.leave(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    KernelLock& lock_;
  };

 private:
  void acquire();
  void release();

  // 0 free, 1 held.
  std::atomic<int> state_{0};
  std::atomic<const void*> owner_{nullptr};
  uint16_t nesting_ = 0;
  std::atomic<bool> enabled_{false};
};

// The process's one kernel lock: the unit has one processor and one kernel.
KernelLock& kernelLock();

}  // namespace r50

#pragma once

#include <atomic>
#include <cstdint>

#include "kernel/KernelCheck.h"
#include "platform/KernelSection.h"
#include "platform/ThreadFactory.h"

namespace r50 {

// The one lock over all kernel state: task lists, the current task, queues, reference counts and
// the device heap. It is recursive per host thread, so a kernel operation may call another
// (a reference count changed inside a send). Until start-up enables it, entering and leaving do
// nothing, as on the unit before the scheduler runs.
//
// It is taken all the time, nearly always by the task holding the processor, and it has two ways
// in, as the unit's critical section has: the running task masks interrupts for a few
// instructions, and an interrupt that arrives meanwhile waits until the task has left its kernel
// operation.
//
// The running task enters by counting its depth in its own section (platform::TaskSection) and
// checking that the gate is open: a plain store and a plain load, no atomic read-modify-write.
// Only one task thread runs device code at a time, so it has no rival among the tasks; a task
// that hands the processor over inside an operation touches nothing but its own section after
// the new task may run.
//
// Every other thread (an interrupt source, a host thread, a task back from a blocking host call)
// takes a spin lock among themselves (one atomic exchange; a rare waiter spins a little and then
// naps), then closes the gate, fences every thread of the process (ThreadFactory::fenceAllThreads)
// and waits until every task's depth is 0. The fence is what makes the task's plain store and
// load enough: a task whose depth store came before it is seen inside and waited for; a task
// whose gate load came after it finds the gate closed, steps back out and queues at the spin lock
// instead. Leaving opens the gate and then frees the spin lock.
//
// A task that finds the gate closed enters through the spin lock too, and closes the gate as every
// holder of the spin lock does. On a host that cannot fence all threads every thread, tasks
// included, takes the spin lock and the gate is never used.
//
// The park signal that stops the running task for an interrupt never stops it inside a kernel
// operation: its handler leaves a note in the task's section, and the task stops as it leaves
// its outermost operation.
class KernelLock {
 public:
  KernelLock() = default;
  KernelLock(const KernelLock&) = delete;
  KernelLock& operator=(const KernelLock&) = delete;

  void enable() { enabled_.store(true, std::memory_order_release); }
  bool isEnabled() const { return enabled_.load(std::memory_order_acquire); }

  // Binds the lock to the host's threads, once, before any task runs. From then on the running
  // task enters without the spin lock, if the host can fence all threads.
  void attach(platform::ThreadFactory& threads);
  // Adds a task's section, before the task first runs. Sections are never removed: tasks live as
  // long as the process.
  void addTaskSection(platform::TaskSection& section);

  void enter() {
    if (!isEnabled()) return;
    platform::TaskSection* section = taskPath_ ? platform::thisTaskSection : nullptr;
    if (section != nullptr) {
      const std::uint32_t depth = section->depth.load(std::memory_order_relaxed);
      if (depth != 0) {  // nested: the outermost entry did all there is to do
        section->depth.store(depth + 1, std::memory_order_relaxed);
        return;
      }
      section->depth.store(1, std::memory_order_relaxed);
      // Orders the store before the load for the park signal's handler on this thread; against
      // other threads the closer's fence does.
      std::atomic_signal_fence(std::memory_order_seq_cst);
      if (gate_.load(std::memory_order_acquire) == 0) [[likely]] return;
      stepBackOut(*section);
    }
    enterThroughSpinLock(section);
  }

  void leave() {
    if (!isEnabled()) return;
    platform::TaskSection* section = taskPath_ ? platform::thisTaskSection : nullptr;
    if (section != nullptr) {
      const std::uint32_t depth = section->depth.load(std::memory_order_relaxed);
      if (depth == 1) [[likely]] {
        // Release: whatever the task changed inside is seen by a closer that reads the 0.
        section->depth.store(0, std::memory_order_release);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (section->parkDeferred.load(std::memory_order_relaxed) != 0) [[unlikely]] {
          takeUpDeferredPark(*section);
        }
        return;
      }
      leaveTaskOtherwise(*section, depth);
      return;
    }
    kernelCheck(owner_.load(std::memory_order_relaxed) == callerId() && nesting_ > 0,
                "the kernel lock was left by a thread that does not hold it");
    if (--nesting_ == 0) releaseSpinLock();
  }

  // True when the calling host thread holds the lock.
  bool isHeldByCaller() const;
  // Nesting depth of the calling thread's hold (0 when it does not hold the lock).
  std::uint16_t nesting() const;
  // Whether the running task enters without the spin lock (the host can fence all threads).
  bool hasTaskPath() const { return taskPath_; }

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
  // The address of a thread-local byte identifies the calling host thread cheaply.
  static const void* callerId() {
    static thread_local char marker;
    return &marker;
  }

  void enterThroughSpinLock(platform::TaskSection* section);
  // A task leaving a nested operation, or the outermost one it entered through the spin lock.
  void leaveTaskOtherwise(platform::TaskSection& section, std::uint32_t depth);
  void releaseSpinLock();
  void stepBackOut(platform::TaskSection& section);
  void takeUpDeferredPark(platform::TaskSection& section);
  void closeGate(const platform::TaskSection* own);
  void acquire();

  // Added to a task's depth while it holds the spin lock.
  static constexpr std::uint32_t kThroughSpinLock = 0x10000;

  // The spin lock: 0 free, 1 held.
  std::atomic<int> state_{0};
  // The spin lock's holder, and its nesting when it is not a task (a task counts in its section).
  std::atomic<const void*> owner_{nullptr};
  std::uint16_t nesting_ = 0;
  // 0 while open; closed by every holder of the spin lock while tasks have their own way in.
  std::atomic<std::uint32_t> gate_{0};
  std::atomic<bool> enabled_{false};
  bool taskPath_ = false;
  platform::ThreadFactory* threads_ = nullptr;
  // Every task's section, newest first.
  std::atomic<platform::TaskSection*> sections_{nullptr};
};

// The process's one kernel lock: the unit has one processor and one kernel.
KernelLock& kernelLock();

}  // namespace r50

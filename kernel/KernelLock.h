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
// It is taken all the time, nearly always by the running task, and it has two ways in.
//
// The task holding the processor (the emulated CPU) is the only task thread that runs device code,
// so its critical section needs to exclude only the threads that are not tasks: interrupt
// sources, a task's blocking host call returning, host threads. It enters by counting its depth
// in its own thread's record, with no atomic read-modify-write, and then checks that the gate
// below is open (a plain load).
//
// Every other thread, and the running task while the gate is closed, takes a spin lock (one
// atomic exchange; a rare waiter spins a little and then naps until the lock is free). A thread
// that is not the running task then closes the gate and waits until the task holding the
// processor has answered from outside any kernel operation; the park signal makes it answer at
// once, or, when it is inside an operation, as it leaves the outermost one. Leaving opens the gate
// and then frees the spin lock.
//
// Why no two threads are ever inside at once (with the gate's protocol in host/platform):
// - Two threads on the spin lock: the exchange decides.
// - The running task R inside without the spin lock against a closer C: C publishes its closing
//   before it reads which task is current, and R stores its depth before it reads the gate.
//   Either R read the gate closed (and queues at the spin lock, which C holds), or R's read came
//   first, so C reads R (or a task R made current since) as current and signals it; the handler
//   runs on R's own thread after R's depth store, finds R inside and R answers only as it leaves.
// - A hand-over inside an operation: the giver makes the new task current, takes its own
//   permission to run away, lets the new task run, and only then leaves; after the hand-over it
//   touches nothing but its own thread's record. Only a thread allowed to run answers the gate,
//   so the giver never answers for the processor it gave away; the new task answers as its turn
//   begins (waitForTurn), so a closing that signalled the giver is never left unanswered.
// - A task whose thread has left device code (a blocking host call) or has finished is not
//   allowed to run and never answers; a late signal leaves it where it is. Finished task threads
//   wait for ever instead of ending, so a late signal always finds its thread.
// - The running task entering through the spin lock while the gate is closed: a closer holds the
//   spin lock, so the task waits there; it counts its depth only once it holds the lock, so the
//   interrupt bracket's suspension (which comes after the closing) can stop it while it waits.
// - A task returning from a blocking host call enters as a closer (it is not the running task);
//   its own thread's depth keeps a stray park signal from stopping it while it holds the lock.
class KernelLock {
 public:
  KernelLock() = default;
  KernelLock(const KernelLock&) = delete;
  KernelLock& operator=(const KernelLock&) = delete;

  void enable() { enabled_.store(true, std::memory_order_release); }
  bool isEnabled() const { return enabled_.load(std::memory_order_acquire); }

  // Binds the lock to the threads of a running kernel: from now on the task holding the processor
  // enters without the spin lock, and everyone else closes the gate. `running` reads the thread of
  // the kernel's current task (null while none runs). Done once, by the kernel, before any task.
  void attach(platform::ThreadFactory& threads, platform::TaskThread* (*running)(void* context),
              void* context);

  void enter() {
    if (!isEnabled()) return;
    if (attached_.load(std::memory_order_relaxed)) {
      platform::ThreadSection& section = platform::thisThreadSection;
      const std::uint32_t depth = section.depth.load(std::memory_order_relaxed);
      if (depth != 0) {  // nested: the outermost entry has done all there is to do
        section.depth.store(depth + 1, std::memory_order_relaxed);
        return;
      }
      if (section.taskSide) {
        section.depth.store(1, std::memory_order_relaxed);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (platform::sectionGate.request.load(std::memory_order_seq_cst) == 0) [[likely]] {
          return;
        }
        stepBackOut(section);
      }
    }
    enterSlow();
  }

  void leave() {
    if (!isEnabled()) return;
    if (attached_.load(std::memory_order_relaxed)) {
      platform::ThreadSection& section = platform::thisThreadSection;
      const std::uint32_t depth = section.depth.load(std::memory_order_relaxed);
      kernelCheck(depth != 0, "the kernel lock was left by a thread that does not hold it");
      if (depth == 1 && owner_.load(std::memory_order_relaxed) == &section) leaveSlow();
      section.depth.store(depth - 1, std::memory_order_relaxed);
      std::atomic_signal_fence(std::memory_order_seq_cst);
      if (depth == 1 && section.signalDeferred.load(std::memory_order_relaxed) != 0) [[unlikely]] {
        serviceDeferredSignal(section);
      }
      return;
    }
    kernelCheck(owner_.load(std::memory_order_relaxed) == &platform::thisThreadSection &&
                    nesting_ > 0,
                "the kernel lock was left by a thread that does not hold it");
    if (--nesting_ == 0) leaveSlow();
  }

  // True when the calling host thread holds the lock.
  bool isHeldByCaller() const;
  // Nesting depth of the calling thread's hold (0 when it does not hold the lock).
  std::uint16_t nesting() const;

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
  void enterSlow();
  void leaveSlow();
  void stepBackOut(platform::ThreadSection& section);
  void serviceDeferredSignal(platform::ThreadSection& section);
  void acquire();
  void release();

  // The spin lock: 0 free, 1 held.
  std::atomic<int> state_{0};
  // The holder of the spin lock, named by its thread's section record.
  std::atomic<const platform::ThreadSection*> owner_{nullptr};
  // The spin lock holder's nesting, before the lock is attached (afterwards every thread counts
  // its own depth in its section record).
  std::uint16_t nesting_ = 0;
  // Whether the spin lock's holder closed the gate.
  bool gateClosed_ = false;
  std::atomic<bool> attached_{false};
  std::atomic<bool> enabled_{false};
  platform::ThreadFactory* threads_ = nullptr;
  platform::TaskThread* (*running_)(void* context) = nullptr;
  void* runningContext_ = nullptr;
};

// The process's one kernel lock: the unit has one processor and one kernel.
KernelLock& kernelLock();

}  // namespace r50

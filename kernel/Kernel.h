#pragma once

#include <atomic>
#include <cstdint>

#include "platform/Platform.h"
#include "kernel/KernelLock.h"
#include "kernel/StartMode.h"
#include "kernel/Task.h"
#include "kernel/TaskList.h"

namespace r50 {

// The unit's priority-preemptive kernel on host threads. The highest-priority ready task runs;
// exactly one task thread runs firmware code at any moment, all others are stopped. A task
// gives the processor away inside a kernel call (start, block, wake, reschedule, exit) by handing
// it directly to the next task's thread; host threads that are not tasks (the tick, key input,
// the serial port) act on the kernel only inside an interrupt bracket, which stops the running
// task wherever it is and decides on leaving who runs next.
//
// Operations documented "lock held" are entered with the KernelLock held once and return with it
// released, because they may hand the processor away.
class Kernel {
 public:
  // Observes every change of the running task, under the lock (for traces and tests; it must not
  // block or use the host's allocator).
  using SwitchObserver = void (*)(void* context, const Task* from, const Task* to);

  // Becomes the process's kernel. There is only ever one: like the unit's, it is never torn down.
  explicit Kernel(platform::Platform& platform);
  Kernel(const Kernel&) = delete;
  Kernel& operator=(const Kernel&) = delete;

  static Kernel& instance();
  static bool exists();

  KernelLock& lock() { return lock_; }
  platform::ThreadFactory& threads() { return platform_.threads; }
  platform::Clock& clock() { return platform_.clock; }
  platform::Shell& shell() { return platform_.shell; }
  // Null when the host keeps no flash file or shows no display.
  platform::FlashFile* flash() { return platform_.flash; }
  platform::LcdPanel* lcd() { return platform_.lcd; }
  // Null when the host plays no sound.
  platform::WaveOutput* wave() { return platform_.wave; }

  // Makes `task` the first running task. Used once, for the start-up task.
  void startFirstTask(Task& task);
  // Puts a newly constructed task into play. A task of higher priority than the caller runs
  // before this returns.
  void startTask(Task& task);
  // Lock held. The running task stops until woken; returns once it runs again.
  void blockCurrentTask(WaitReason reason);
  // Lock held. Moves a blocked task to running (if it outranks the caller) or to ready.
  void wakeTask(Task& task);
  // Lock held. Gives the processor to the head of the ready list if it outranks the running task.
  // Used after moving several woken tasks to the ready list at once.
  void reschedule();
  // Lock held. Moves a blocked task to the ready list without switching.
  void makeReady(Task& task);
  // On the task's own thread, after its entry function has returned.
  void exitTask();
  // Lock held. Sets a task's effective priority, keeping the list it is in ordered. Never
  // switches: the caller decides when the new order takes effect.
  void changePriority(Task& task, std::uint8_t priority);

  // A blocking host call: on the running task's thread, around a host call that may wait long
  // (a disk sync). beginHostCall() gives the processor away as blocking does, without waiting for
  // it to come back: the thread is outside device code, where no interrupt bracket ever waits for
  // it, and may use the host's allocator and host locks. endHostCall() re-enters like a task woken
  // by an interrupt and returns once the task runs again. Where the caller cannot leave (it is
  // not the running task, holds the kernel lock, runs in an interrupt bracket, or device time is
  // virtual and so stands still during the call anyway) the call runs under the kernel lock
  // instead. beginHostCall() tells which; endHostCall() must be given its answer.
  bool beginHostCall();
  void endHostCall(bool leftDeviceCode);

  // The interrupt bracket, for host threads that are not tasks. Always in pairs on one thread.
  void enterInterrupt();
  void leaveInterrupt();
  bool inInterrupt() const { return interruptNesting_ != 0; }
  // Lock held. True on the running task's own thread, and on any thread before the first task
  // runs. Operations that act for the running task (blocking, locking a mutex) check it.
  bool callerIsRunningTask() const;

  // The 100 ms time processing grants a turn to the next task of the running task's priority at
  // the end of the current interrupt.
  void setTimeSlice() { timeSlice_ = true; }

  Task* currentTask() const { return current_; }
  const TaskList& readyList() const { return ready_; }
  const TaskList& blockedList() const { return blocked_; }
  std::uint32_t switchCount() const { return switchCount_; }

  // The Idle task notes each time it runs; the load estimate reads and clears the note.
  void noteIdleHasRun() { idleHasRun_.store(true, std::memory_order_relaxed); }
  bool takeIdleHasRun() { return idleHasRun_.exchange(false, std::memory_order_relaxed); }

  void setSwitchObserver(SwitchObserver observer, void* context);

  // How the device was started (normal or a factory test mode). Set before the first task runs,
  // so every server reads it at its start: the group manager picks its first page by it and the
  // alarms stay silent in a test mode.
  void setStartMode(StartMode mode) { startMode_ = mode; }
  StartMode startMode() const { return startMode_; }

  // RAII form of the interrupt bracket.
  class Interrupt {
   public:
    explicit Interrupt(Kernel& kernel) : kernel_(kernel) { kernel_.enterInterrupt(); }
    ~Interrupt() { kernel_.leaveInterrupt(); }
    Interrupt(const Interrupt&) = delete;
    Interrupt& operator=(const Interrupt&) = delete;

   private:
    Kernel& kernel_;
  };

 private:
  // Lock held. Makes `to` the running task and hands it the processor; returns, with the lock
  // released, when `from` runs again.
  void switchContext(Task& from, Task& to);
  // Lock held: `task` becomes the running task.
  void makeCurrent(Task& task);
  // The running task goes back to the ready list, behind its equals.
  void preemptCurrent();
  // Lock held. `task` runs now if it outranks the running task, else joins the ready list.
  void runOrMakeReady(Task& task);
  // Lock held. Takes a blocked task out of the blocked list.
  void unblock(Task& task);

  platform::Platform& platform_;
  KernelLock& lock_;
  Task* current_ = nullptr;
  TaskList ready_;
  TaskList blocked_;
  std::uint16_t interruptNesting_ = 0;
  bool timeSlice_ = false;
  std::atomic<bool> idleHasRun_{false};
  std::uint32_t switchCount_ = 0;
  SwitchObserver observer_ = nullptr;
  void* observerContext_ = nullptr;
  StartMode startMode_;
};

}  // namespace r50

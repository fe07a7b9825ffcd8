#pragma once

namespace r50::platform {

// The host thread that carries one device task. Exactly one task thread may run firmware code at
// a time; the kernel decides which, and uses these operations to hand the processor over.
//
// A thread is either allowed to run or not. A thread that is not allowed stops either where it
// waits for its turn (a task that blocked or was preempted inside a kernel call) or wherever it
// happened to be when it was suspended (a task preempted by an interrupt).
class TaskThread {
 public:
  virtual ~TaskThread() = default;

  // Lets the thread run again, wherever it stopped. Callable from any host thread.
  virtual void allow() = 0;

  // Called on the thread itself: from now on it is not allowed to run; it stops at its next
  // waitForTurn().
  virtual void disallow() = 0;

  // Called on the thread itself: returns once the thread is allowed to run.
  virtual void waitForTurn() = 0;

  // Called from another host thread: takes the permission away and stops the thread wherever it
  // is, even in the middle of a computation. Returns once the thread has stopped.
  virtual void suspend() = 0;

  // Called on the thread itself, after the park signal found it inside a kernel operation and let
  // it finish that operation: stops the thread now if it is still suspended.
  virtual void stopIfSuspended() = 0;
};

}  // namespace r50::platform

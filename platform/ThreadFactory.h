#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/TaskThread.h"

namespace r50::platform {

// Creates the host threads the device runs on.
class ThreadFactory {
 public:
  virtual ~ThreadFactory() = default;

  // A thread for a device task. It starts at once, but runs `body` only after the first
  // allow(); this returns once the thread exists and waits for that first turn.
  virtual std::unique_ptr<TaskThread> createTaskThread(const char* name, std::size_t stackBytes,
                                                       std::function<void()> body) = 0;

  // A host thread that is not a task (the tick, for instance). It runs `body` at once and is
  // never joined: like the unit's interrupt sources it lives as long as the process.
  virtual void startHostThread(const char* name, std::function<void()> body) = 0;

  // A memory barrier on every thread of the process at once: when this returns, what each thread
  // wrote before it is visible to the caller, and what each thread reads after it sees what the
  // caller wrote before the call. False when the host cannot do that; callers then keep to
  // barriers of their own.
  virtual bool fenceAllThreads() { return false; }
};

}  // namespace r50::platform

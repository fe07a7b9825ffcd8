#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ThreadFactory.h"

namespace r50::platform {

// A task thread on POSIX. suspend() stops the thread wherever it is by sending it the park
// signal, whose handler acknowledges and then waits for the permission to run to come back: the
// host's equivalent of suspending a thread on the unit's processor.
//
// The permission and the suspension requests share one futex word, so that every request changes
// the word a parked handler sleeps on: a handler that parked for one interrupt wakes for the next
// request and acknowledges it too, even though that request's signal cannot reach it while it is
// still inside the handler.
class PosixTaskThread final : public TaskThread {
 public:
  PosixTaskThread(const char* name, std::size_t stackBytes, std::function<void()> body);
  ~PosixTaskThread() override;

  void allow() override;
  void disallow() override;
  void waitForTurn() override;
  void suspend() override;
  void stopIfSuspended() override;

  // The signal that parks a task thread; blocked on every other thread.
  static int parkSignal();
  // Its handler, installed once for the process.
  static void onParkSignal(int);

 private:
  static void* threadMain(void* self);

  std::string name_;
  std::function<void()> body_;
  // Bit 0: allowed to run. Bits 1 and up: the number of suspension requests so far.
  static constexpr std::uint32_t kAllowed = 1;
  static constexpr std::uint32_t kOneRequest = 2;

  // Acknowledges the newest request and waits while the thread is not allowed to run.
  void parkHere();

  pthread_t thread_{};
  std::atomic<std::uint32_t> state_{0};
  std::atomic<std::uint32_t> started_{0};
  // The newest request the thread has acknowledged while stopped.
  std::atomic<std::uint32_t> acknowledged_{0};
};

class PosixThreads final : public ThreadFactory {
 public:
  PosixThreads();
  std::unique_ptr<TaskThread> createTaskThread(const char* name, std::size_t stackBytes,
                                               std::function<void()> body) override;
  void startHostThread(const char* name, std::function<void()> body) override;
  // Through the kernel's membarrier call, on kernels that have it.
  bool fenceAllThreads() override;
};

}  // namespace r50::platform

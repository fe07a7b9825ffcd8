#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "host/platform/ThreadFactory.h"

namespace r50::platform {

// A task thread on POSIX. Its permission to run is one futex word. suspend() stops the thread
// wherever it is by sending it the park signal, whose handler acknowledges and then waits for the
// permission to return: the host's equivalent of suspending a thread on the unit's processor.
class PosixTaskThread final : public TaskThread {
 public:
  PosixTaskThread(const char* name, std::size_t stackBytes, std::function<void()> body);
  ~PosixTaskThread() override;

  void allow() override;
  void disallow() override;
  void waitForTurn() override;
  void suspend() override;

  // The signal that parks a task thread; blocked on every other thread.
  static int parkSignal();
  // Its handler, installed once for the process.
  static void onParkSignal(int);

 private:
  static void* threadMain(void* self);

  std::string name_;
  std::function<void()> body_;
  pthread_t thread_{};
  std::atomic<std::uint32_t> allowed_{0};
  std::atomic<std::uint32_t> started_{0};
  // Suspension requests and the handler's acknowledgements, both counting up. A request is
  // complete once the acknowledgement count has reached it.
  std::atomic<std::uint32_t> requests_{0};
  std::atomic<std::uint32_t> acknowledged_{0};
};

class PosixThreads final : public ThreadFactory {
 public:
  PosixThreads();
  std::unique_ptr<TaskThread> createTaskThread(const char* name, std::size_t stackBytes,
                                               std::function<void()> body) override;
  void startHostThread(const char* name, std::function<void()> body) override;
};

}  // namespace r50::platform

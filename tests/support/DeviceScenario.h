#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "host/platform/HostPlatform.h"
#include "platform/Platform.h"
#include "kernel/Kernel.h"
#include "kernel/TickThread.h"

namespace r50::test {

using TimeBase = platform::HostPlatform::Time;
const char* nameOf(TimeBase time);

// A kernel with the tick, its platform and an event log, set up inside a child process (see
// ChildProcess.h). Tasks made here run a std::function; the log records task switches (as
// "name@ms") and whatever the tasks add.
class KernelScenario {
 public:
  // With `threadsFence` false the kernel runs on threads that cannot all be fenced at once, as on
  // a host without membarrier: every thread then enters the kernel lock through its spin lock.
  explicit KernelScenario(TimeBase time, bool threadsFence = true);
  KernelScenario(const KernelScenario&) = delete;
  KernelScenario& operator=(const KernelScenario&) = delete;

  Kernel& kernel() { return *kernel_; }
  platform::Clock& clock() { return host_.clock(); }
  TickThread& tick() { return *tick_; }

  // A task that runs `body` and then finishes. Not started.
  Task& makeTask(const char* name, std::uint8_t priority, std::function<void()> body);
  // The Idle task of the real firmware.
  Task& makeIdleTask();

  // Runs `first` as the first task, starts the tick, and returns once the device clock reads
  // `endMs`. Switches are logged from the first one on when `logSwitches` is set. In real time
  // the run also ends as soon as a task calls finish(), so that a generous end time costs nothing
  // on a fast host and still leaves room on a slow or busy one.
  void run(Task& first, std::uint32_t endMs, bool logSwitches = true);
  // The scenario is complete (real time only shortens the run; virtual runs keep their end).
  void finish() { finished_.store(true); }

  // Logs every tick as "tick@ms" (call before run()).
  void logTicks();

  // Adds an event to the log; callable from a task or inside the interrupt bracket. Nothing here
  // uses the host's allocator, which a stopped task may be holding.
  void log(const char* event);
  // Adds "text@ms".
  void logAt(const char* text);
  // The log so far, read inside the interrupt bracket; one event per line.
  std::string collect();

 private:
  static void onSwitch(void* context, const Task* from, const Task* to);
  static void onTick(void* context, std::uint32_t deadline, TickSchedule::DutiesDue due);

  platform::HostPlatform host_;
  std::unique_ptr<platform::ThreadFactory> unfencedThreads_;
  std::unique_ptr<platform::Platform> unfencedPlatform_;
  std::unique_ptr<platform::Sleeper> sleeper_;
  std::atomic<bool> finished_{false};
  Kernel* kernel_ = nullptr;
  TickThread* tick_ = nullptr;
  struct Event {
    char text[96];
  };
  static constexpr int kMaxEvents = 8192;
  std::unique_ptr<Event[]> events_;
  int eventCount_ = 0;
};

// Runs `scenario` on a fresh kernel in a child process and returns the collected log, split into
// lines. A child that hangs or crashes fails the calling test.
std::vector<std::string> runKernelScenario(TimeBase time,
                                           const std::function<void(KernelScenario&)>& scenario,
                                           int timeLimitSeconds = 30);
// The same on threads that cannot all be fenced at once.
std::vector<std::string> runKernelScenarioUnfenced(
    TimeBase time, const std::function<void(KernelScenario&)>& scenario, int timeLimitSeconds = 30);

}  // namespace r50::test

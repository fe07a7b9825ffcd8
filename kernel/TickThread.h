#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "kernel/TickSchedule.h"
#include "platform/Clock.h"

namespace r50 {

class Kernel;

// The unit's periodic timer interrupt: a host thread that wakes every 20 ms of device time,
// enters the interrupt bracket, runs the duties that are due and leaves the bracket, which is
// where preemption and turn-taking happen. Its own duty comes first, every 100 ms: the queues'
// time-outs and the time slice. Then come the duties the unit hands it, the 20 ms one and then
// the 50 ms one.
class TickThread {
 public:
  // Called inside the interrupt bracket on each tick, after the duties (for traces and tests).
  using Observer = void (*)(void* context, std::uint32_t deadline, TickSchedule::DutiesDue due);
  // A duty handed to the tick. It runs inside the interrupt bracket, so it takes only the kernel
  // lock and never the host's allocator.
  using Duty = void (*)();
  // How often a handed duty runs.
  enum class Period { Every20ms, Every50ms };

  explicit TickThread(Kernel& kernel);
  TickThread(const TickThread&) = delete;
  TickThread& operator=(const TickThread&) = delete;

  // Starts the host thread; the tick runs for the life of the process.
  void start();

  // Hands the tick its duty of `period`, in place of the one handed before (none: nullptr). One
  // of each per process, like the unit's timer: the task that hands it may start before the tick
  // thread exists.
  static void handDuty(Period period, Duty duty);
  void setObserver(Observer observer, void* context);

  std::uint32_t tickCount() const { return tickCount_.load(); }

 private:
  void run();
  static void runDuty(const std::atomic<Duty>& duty);

  Kernel& kernel_;
  std::unique_ptr<platform::Sleeper> sleeper_;
  static inline std::atomic<Duty> every20ms_{nullptr};
  static inline std::atomic<Duty> every50ms_{nullptr};
  Observer observer_ = nullptr;
  void* observerContext_ = nullptr;
  std::atomic<std::uint32_t> tickCount_{0};
};

}  // namespace r50

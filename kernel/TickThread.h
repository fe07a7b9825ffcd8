#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/Clock.h"
#include "kernel/QueueId.h"
#include "kernel/TickSchedule.h"

namespace r50 {

class Kernel;

// The unit's periodic timer interrupt: a host thread that wakes every 20 ms of device time,
// enters the interrupt bracket, runs the duties that are due (100 ms: queue time-outs and the
// time slice; 20 ms: the tick to the event generator; 50 ms: the sonar's ping duty) and leaves
// the bracket, which is where preemption and turn-taking happen.
class TickThread {
 public:
  // Called inside the interrupt bracket on each tick, after the duties (for traces and tests).
  using Observer = void (*)(void* context, std::uint32_t deadline, TickSchedule::DutiesDue due);
  // A duty that runs inside the interrupt bracket.
  using Duty = void (*)();

  explicit TickThread(Kernel& kernel);
  TickThread(const TickThread&) = delete;
  TickThread& operator=(const TickThread&) = delete;

  // Starts the host thread; the tick runs for the life of the process.
  void start();

  // The tick message: component 25 (the event generator), code 2.
  static constexpr std::uint32_t kTickComponent = 25;
  static constexpr std::uint16_t kTickCode = 2;

  // The queue that gets the tick message every 20 ms: the event generator's, once its task has
  // made it. Until then the ticks are sent to no queue and lost. One per process, like the sonar
  // duty: the event generator's task may start before the tick thread exists.
  static void setTickReceiver(QueueId queue);
  // The sonar engine's 50 ms duty. One per process, like the unit's timer: the Sonar task may
  // hook it before the tick thread exists.
  static void setSonarDuty(Duty duty) { sonarDuty_.store(duty); }
  void setObserver(Observer observer, void* context);

  std::uint32_t tickCount() const { return tickCount_.load(); }

 private:
  void run();

  Kernel& kernel_;
  std::unique_ptr<platform::Sleeper> sleeper_;
  static inline std::atomic<Duty> sonarDuty_{nullptr};
  // Guarded by the kernel lock.
  static inline QueueId tickReceiver_ = QueueId::none();
  Observer observer_ = nullptr;
  void* observerContext_ = nullptr;
  std::atomic<std::uint32_t> tickCount_{0};
};

}  // namespace r50

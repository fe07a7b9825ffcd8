#include "kernel/TickThread.h"

#include "kernel/Kernel.h"

namespace r50 {

TickThread::TickThread(Kernel& kernel) : kernel_(kernel) {}

void TickThread::setObserver(Observer observer, void* context) {
  KernelLock::Guard guard(kernel_.lock());
  observer_ = observer;
  observerContext_ = context;
}

void TickThread::start() {
  // Made here, on the starting thread, so that virtual time waits for the tick from the start.
  sleeper_ = kernel_.clock().createSleeper(platform::Clock::WakeOrder::DeviceTimer);
  kernel_.threads().startHostThread("TickThread", [this] { run(); });
}

void TickThread::run() {
  platform::Clock& clock = kernel_.clock();
  const std::uint32_t marksTime = clock.milliseconds();
  TickSchedule schedule(marksTime, clock.milliseconds());
  for (;;) {
    sleeper_->sleepUntil(schedule.nextWakeTime(clock.milliseconds()));
    Kernel::Interrupt interrupt(kernel_);
    const TickSchedule::DutiesDue due = schedule.dutiesDue();
    if (due.every100ms) {
      kernel_.setTimeSlice();
    }
    if (due.every50ms) {
      if (Duty duty = sonarDuty_.load()) duty();
    }
    tickCount_.fetch_add(1);
    if (observer_ != nullptr) observer_(observerContext_, schedule.deadline(), due);
  }
}

}  // namespace r50

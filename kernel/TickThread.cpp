/*
 * Runs the periodic tick on its own host thread. Each pass sleeps until the schedule's next wake
 * time, then inside the interrupt bracket runs queue time-outs and the time slice every 100 ms,
 * then the handed 20 ms and 50 ms duties. It then counts the tick and calls the observer. Handed
 * duties are static atomics, so they can be set before the tick exists.
 */
#include "kernel/TickThread.h"

#include "kernel/Kernel.h"
#include "kernel/QueueDirectory.h"

namespace r50 {

TickThread::TickThread(Kernel& kernel) : kernel_(kernel) {}

void TickThread::setObserver(Observer observer, void* context) {
  KernelLock::Guard guard(kernel_.lock());
  observer_ = observer;
  observerContext_ = context;
}

void TickThread::handDuty(Period period, Duty duty) {
  (period == Period::Every20ms ? every20ms_ : every50ms_).store(duty);
}

void TickThread::start() {
  // Made here, on the starting thread, so that virtual time waits for the tick from the start.
  sleeper_ = kernel_.clock().createSleeper(platform::Clock::WakeOrder::DeviceTimer);
  kernel_.threads().startHostThread("TickThread", [this] { run(); });
}

void TickThread::runDuty(const std::atomic<Duty>& duty) {
  // One load per run: a duty swapped meanwhile runs old or new, never half, and null is skipped.
  if (Duty handed = duty.load()) handed();
}

void TickThread::run() {
  platform::Clock& clock = kernel_.clock();
  const std::uint32_t marksTime = clock.milliseconds();
  TickSchedule schedule(marksTime, clock.milliseconds());
  for (;;) {
    sleeper_->sleepUntil(schedule.nextWakeTime(clock.milliseconds()));
    // Lives until the end of the pass, so duties and observer all run inside the bracket.
    Kernel::Interrupt interrupt(kernel_);
    const TickSchedule::DutiesDue due = schedule.dutiesDue();
    if (due.every100ms) {
      queueDirectory().processTimeouts();
      kernel_.setTimeSlice();
    }
    if (due.every20ms) runDuty(every20ms_);
    if (due.every50ms) runDuty(every50ms_);
    tickCount_.fetch_add(1);
    if (observer_ != nullptr) observer_(observerContext_, schedule.deadline(), due);
  }
}

}  // namespace r50

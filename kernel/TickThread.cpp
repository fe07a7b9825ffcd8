#include "kernel/TickThread.h"

#include "kernel/Kernel.h"
#include "kernel/Message.h"
#include "kernel/QueueDirectory.h"

namespace r50 {

TickThread::TickThread(Kernel& kernel) : kernel_(kernel) {}

void TickThread::setObserver(Observer observer, void* context) {
  KernelLock::Guard guard(kernel_.lock());
  observer_ = observer;
  observerContext_ = context;
}

void TickThread::setTickReceiver(QueueId queue) {
  KernelLock::Guard guard(kernelLock());
  tickReceiver_ = queue;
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
      queueDirectory().processTimeouts();
      kernel_.setTimeSlice();
    }
    // While no queue takes the tick it is lost; no message is made for nobody. The send's
    // result does not matter either: a tick the queue cannot take is simply lost.
    if (due.every20ms && tickReceiver_ != QueueId::none()) {
      queueDirectory().send(tickReceiver_,
                            SharedHandle<Message>(new Message(kTickComponent, kTickCode)), 12000);
    }
    if (due.every50ms) {
      if (Duty duty = sonarDuty_.load()) duty();
    }
    tickCount_.fetch_add(1);
    if (observer_ != nullptr) observer_(observerContext_, schedule.deadline(), due);
  }
}

}  // namespace r50

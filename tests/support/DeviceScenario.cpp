/*
 * Sets up a host-backed kernel with its tick thread for tests and keeps an event log that tasks,
 * the switch observer and the tick observer append to. The constructor makes the calling thread's
 * sleeper, allocates the whole event buffer and enables the kernel lock, all before the kernel and
 * the tick thread exist. makeTask hands a std::function to a task through a heap holder that is
 * passed as the task's argument. run starts the first task and the tick, then sleeps the calling
 * thread until the end time. collect copies the log inside the interrupt bracket and formats it
 * only afterwards, and runScenario does all of this in a child process and splits the output into
 * lines.
 */
#include "tests/support/DeviceScenario.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "kernel/IdleTask.h"
#include "tests/support/ChildProcess.h"

namespace r50::test {

namespace {

// The host's threads, but without the fence across all of them.
class UnfencedThreads final : public platform::ThreadFactory {
 public:
  explicit UnfencedThreads(platform::ThreadFactory& threads) : threads_(threads) {}
  std::unique_ptr<platform::TaskThread> createTaskThread(const char* name, std::size_t stackBytes,
                                                         std::function<void()> body) override {
    return threads_.createTaskThread(name, stackBytes, std::move(body));
  }
  void startHostThread(const char* name, std::function<void()> body) override {
    threads_.startHostThread(name, std::move(body));
  }
  // Reporting that no fence was made is the only difference from the wrapped factory; every other
  // call passes straight through.
  bool fenceAllThreads() override { return false; }

 private:
  platform::ThreadFactory& threads_;
};

struct TaskBody {
  std::function<void()> body;
  // The task's void* argument is the TaskBody made in makeTask, so the cast recovers it and runs
  // the stored function.
  static void entry(void* argument) { static_cast<TaskBody*>(argument)->body(); }
};

}  // namespace

const char* nameOf(TimeBase time) { return time == TimeBase::Real ? "RealTime" : "VirtualTime"; }

KernelScenario::KernelScenario(TimeBase time, bool threadsFence)
    : host_(time) {
  // This thread acts at given device times: it must be known to the clock before anything runs.
  sleeper_ = host_.clock().createSleeper();
  // The whole log is allocated here, once, so that log() never needs the host's allocator.
  events_ = std::make_unique<Event[]>(kMaxEvents);
  kernelLock().enable();
  platform::Platform* platform = &host_.platform();
  if (!threadsFence) {
    unfencedThreads_ = std::make_unique<UnfencedThreads>(platform->threads);
    // A copy of the host platform in which only the thread factory is replaced; the clock, flash,
    // LCD and other parts are the host's own.
    unfencedPlatform_ = std::make_unique<platform::Platform>(platform::Platform{
        *unfencedThreads_, platform->clock, platform->shell, platform->flash, platform->lcd,
        platform->wave, platform->serial});
    platform = unfencedPlatform_.get();
  }
  kernel_ = new Kernel(*platform);
  tick_ = new TickThread(*kernel_);
}

Task& KernelScenario::makeTask(const char* name, std::uint8_t priority,
                               std::function<void()> body) {
  // The holder and the task are made with new and are not deleted here; the task's argument points
  // at the holder.
  auto* holder = new TaskBody{std::move(body)};
  return *new Task(priority, &TaskBody::entry, 4096, name, holder);
}

Task& KernelScenario::makeIdleTask() { return *new Task(0, &idleTaskEntry, 3000, "Idle"); }

void KernelScenario::onSwitch(void* context, const Task*, const Task* to) {
  static_cast<KernelScenario*>(context)->logAt(to->name());
}

void KernelScenario::onTick(void* context, std::uint32_t, TickSchedule::DutiesDue) {
  static_cast<KernelScenario*>(context)->logAt("tick");
}

void KernelScenario::logTicks() { tick_->setObserver(&KernelScenario::onTick, this); }

void KernelScenario::run(Task& first, std::uint32_t endMs, bool logSwitches) {
  if (logSwitches) kernel_->setSwitchObserver(&KernelScenario::onSwitch, this);
  kernel_->startFirstTask(first);
  tick_->start();
  // In virtual time one sleep reaches endMs, and finish() does not shorten the run.
  if (host_.clock().isVirtual()) {
    sleeper_->sleepUntil(endMs);
    return;
  }
  // The signed difference survives wraparound: with endMs 5 and the clock at 0xFFFFFFFE the
  // difference is 7, so the loop goes on.
  while (!finished_.load() && static_cast<std::int32_t>(endMs - host_.clock().milliseconds()) > 0) {
    // Waking every 10 ms of device time is what lets finish() end a real-time run early.
    sleeper_->sleepUntil(host_.clock().milliseconds() + 10);
  }
}

namespace {

// Appends `text` to the zero-terminated `buffer` of `size` bytes, cutting it if need be.
void append(char* buffer, std::size_t size, const char* text) {
  std::size_t used = std::strlen(buffer);
  while (*text != '\0' && used + 1 < size) buffer[used++] = *text++;
  buffer[used] = '\0';
}

}  // namespace

void KernelScenario::log(const char* event) {
  KernelLock::Guard guard(kernel_->lock());
  // Once 8192 events are stored, further events are dropped without notice.
  if (eventCount_ == kMaxEvents) return;
  Event& slot = events_[eventCount_++];
  slot.text[0] = '\0';
  append(slot.text, sizeof slot.text, event);
}

void KernelScenario::logAt(const char* text) {
  char digits[12];
  char* end = digits + sizeof digits;
  char* p = end;
  *--p = '\0';
  std::uint32_t ms = host_.clock().milliseconds();
  do {
    *--p = static_cast<char>('0' + ms % 10);
    ms /= 10;
  } while (ms != 0);
  char event[96] = "";
  append(event, sizeof event, text);
  append(event, sizeof event, "@");
  append(event, sizeof event, p);
  log(event);
}

std::string KernelScenario::collect() {
  // Copy inside the bracket without allocating; build the text once the tasks may run again.
  auto copy = std::make_unique<Event[]>(kMaxEvents);
  int count;
  {
    // The count and the events are read together inside the bracket.
    Kernel::Interrupt interrupt(*kernel_);
    count = eventCount_;
    std::memcpy(copy.get(), events_.get(), sizeof(Event) * static_cast<std::size_t>(count));
  }
  std::string all;
  for (int i = 0; i < count; ++i) (all += copy[i].text) += "\n";
  return all;
}

namespace {

std::vector<std::string> runScenario(TimeBase time, bool threadsFence,
                                     const std::function<void(KernelScenario&)>& scenario,
                                     int timeLimitSeconds) {
  ChildOutcome outcome = runInChildProcess(
      [&](std::string& output) {
        // Never destroyed: the device's threads go on using it until the child ends.
        auto* device = new KernelScenario(time, threadsFence);
        scenario(*device);
        output = device->collect();
      },
      timeLimitSeconds);
  // A hang or a crash fails the test, but whatever output arrived is still split and returned.
  EXPECT_TRUE(outcome.finished) << "the device hung; its log so far:\n" << outcome.output;
  EXPECT_EQ(outcome.exitStatus, 0) << "the device's process failed; its log:\n" << outcome.output;
  std::vector<std::string> lines;
  std::istringstream stream(outcome.output);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

}  // namespace

std::vector<std::string> runKernelScenario(TimeBase time,
                                           const std::function<void(KernelScenario&)>& scenario,
                                           int timeLimitSeconds) {
  return runScenario(time, true, scenario, timeLimitSeconds);
}

std::vector<std::string> runKernelScenarioUnfenced(
    TimeBase time, const std::function<void(KernelScenario&)>& scenario, int timeLimitSeconds) {
  return runScenario(time, false, scenario, timeLimitSeconds);
}

}  // namespace r50::test

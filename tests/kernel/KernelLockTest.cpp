#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "kernel/BlockingHostCall.h"
#include "kernel/EventFlags.h"
#include "kernel/Kernel.h"
#include "kernel/KernelLock.h"
#include "tests/support/DeviceScenario.h"

namespace r50::test {
namespace {

TEST(KernelLock, DoesNothingUntilEnabled) {
  KernelLock lock;
  lock.enter();
  EXPECT_FALSE(lock.isHeldByCaller());
  // Another thread is not kept out either.
  std::thread other([&] {
    lock.enter();
    lock.leave();
  });
  other.join();
  lock.leave();
}

TEST(KernelLock, NestsPerThreadAndKeepsOthersOutUntilTheLastLeave) {
  KernelLock lock;
  lock.enable();
  std::atomic<int> otherInside{0};
  lock.enter();
  lock.enter();  // a kernel operation inside another one
  EXPECT_EQ(lock.nesting(), 2);
  std::thread other([&] {
    lock.enter();
    otherInside = 1;
    lock.leave();
  });
  lock.leave();
  EXPECT_TRUE(lock.isHeldByCaller());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(otherInside.load(), 0) << "the other thread entered while the lock was still held";
  lock.leave();
  other.join();
  EXPECT_EQ(otherInside.load(), 1);
  EXPECT_FALSE(lock.isHeldByCaller());
}

// An interrupt waits while a task is inside a kernel operation: no tick comes while a task holds
// the lock, and the missed ticks follow once it lets go. Real time only: in virtual time the
// clock itself waits for the tick, so a task must never compute while holding the lock.
TEST(KernelLockOnARunningKernel, RealTimeTicksWaitWhileATaskIsInsideAKernelOperation) {
  auto log = runKernelScenario(TimeBase::Real, [](KernelScenario& s) {
    Task& main = s.makeTask("Main", 100, [&s] {
      s.kernel().startTask(s.makeIdleTask());
      s.kernel().clock().idle(100);  // let the tick get going
      s.kernel().lock().enter();
      s.kernel().lock().enter();
      // Read inside: a tick that was already on its way when the task asked for the lock is
      // finished before the task gets in, and is not one that came while the lock was held.
      const std::uint32_t before = s.tick().tickCount();
      s.kernel().clock().compute(200);
      const std::uint32_t during = s.tick().tickCount() - before;
      s.kernel().lock().leave();
      s.kernel().lock().leave();
      s.kernel().clock().idle(200);
      const std::uint32_t after = s.tick().tickCount() - before;
      s.log(during == 0 ? "no tick while held" : "a tick came while held");
      s.log(after >= 10 ? "ticks caught up" : "ticks were lost");
      s.finish();
    });
    s.run(main, 10000, false);
  });
  EXPECT_EQ(log, (std::vector<std::string>{"no tick while held", "ticks caught up"}));
}

// Every way into the kernel lock at once, on a running kernel in real time: two tasks handing the
// processor to each other inside kernel operations, a task going out to blocking host calls and
// back, a task that finishes, interrupt brackets from the tick and from this thread, and this
// thread taking the lock outside any bracket. Each adds to one plain counter inside the lock,
// slowly (read, wait, write), so that two threads inside at once lose an addition.
namespace everyWayIn {
std::uint64_t counter = 0;  // guarded by the kernel lock alone
std::atomic<std::uint64_t> added{0};
std::atomic<int> tasksDone{0};

// The caller holds the kernel lock.
void addSlowly() {
  const std::uint64_t seen = counter;
  for (int i = 0; i < 300; ++i) std::atomic_signal_fence(std::memory_order_seq_cst);
  counter = seen + 1;
  added.fetch_add(1, std::memory_order_relaxed);
}

void addInside() {
  KernelLock::Guard guard(kernelLock());
  addSlowly();
  KernelLock::Guard nested(kernelLock());
  addSlowly();
}
}  // namespace everyWayIn

// The running task enters on its own path when the host can fence all threads, and through the
// spin lock like everyone else when it cannot; either way no two threads are ever inside.
TEST(KernelLockOnARunningKernel, EveryWayInKeepsEveryOtherOut) {
  using namespace everyWayIn;
  const auto scenario = [](KernelScenario& s) {
    constexpr int kRounds = 3000;
    static EventFlags turn(1);
    s.log(s.kernel().lock().hasTaskPath() ? "tasks on their own path" : "tasks on the spin lock");
    Task& main = s.makeTask("Main", 200, [&s] {
      Kernel& kernel = s.kernel();
      kernel.startTask(s.makeIdleTask());
      // Ping waits for Pong every round: each set() hands the processor over inside it.
      kernel.startTask(s.makeTask("Ping", 120, [] {
        for (int round = 0; round < kRounds; ++round) {
          addInside();
          turn.wait();
        }
        tasksDone.fetch_add(1);
      }));
      kernel.startTask(s.makeTask("Pong", 110, [] {
        for (int round = 0; round < kRounds; ++round) {
          addInside();
          turn.set(1);
        }
        tasksDone.fetch_add(1);
      }));
      kernel.startTask(s.makeTask("Caller", 130, [] {
        for (int call = 0; call < 200; ++call) {
          addInside();
          BlockingHostCall hostCall;
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        tasksDone.fetch_add(1);
      }));
      addInside();
    });
    s.run(main, 0, false);
    // Interrupts and plain entries from this host thread until the tasks are through.
    for (int spent = 0; tasksDone.load() < 3 && spent < 60000; ++spent) {
      {
        Kernel::Interrupt interrupt(s.kernel());
        addSlowly();
      }
      std::this_thread::sleep_for(std::chrono::microseconds(100));
      {
        KernelLock::Guard guard(s.kernel().lock());
        addSlowly();
      }
    }
    s.log(tasksDone.load() == 3 ? "tasks done" : "tasks stuck");
    Kernel::Interrupt interrupt(s.kernel());
    s.log(counter == added.load() ? "no addition lost" : "additions lost");
  };
  EXPECT_EQ(runKernelScenario(TimeBase::Real, scenario),
            (std::vector<std::string>{"tasks on their own path", "tasks done", "no addition lost"}));
  EXPECT_EQ(runKernelScenarioUnfenced(TimeBase::Real, scenario),
            (std::vector<std::string>{"tasks on the spin lock", "tasks done", "no addition lost"}));
}

}  // namespace
}  // namespace r50::test

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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
      const std::uint32_t before = s.tick().tickCount();
      s.kernel().lock().enter();
      s.kernel().lock().enter();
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

}  // namespace
}  // namespace r50::test

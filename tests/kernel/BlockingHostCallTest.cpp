// A task inside a blocking host call (a disk sync) is outside device code: the other tasks run
// meanwhile, and the task comes back as a woken task would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "kernel/BlockingHostCall.h"
#include "kernel/MessageQueue.h"
#include "kernel/QueueDirectory.h"
#include "tests/support/DeviceScenario.h"

namespace r50::test {
namespace {

using ::testing::ElementsAre;

// Saver (160) makes a host call that lasts until Main (100), a lower task, has run, or at most
// five seconds. Main then waits for Saver's message that the call is over.
TEST(BlockingHostCallInRealTime, OtherTasksRunWhileTheCallWaitsAndTheTaskComesBackAfter) {
  auto log = runKernelScenario(TimeBase::Real, [](KernelScenario& s) {
    static std::atomic<bool> mainRan{false};
    static MessageQueue mainQueue;
    Task& main = s.makeTask("Main", 100, [&s] {
      Kernel& k = s.kernel();
      k.startTask(s.makeIdleTask());
      Task& saver = s.makeTask("Saver", 160, [&s] {
        // Logged once back: outside device code the thread runs alongside Main, so a log entry
        // made there could land before or after Main's.
        bool left = false;
        {
          BlockingHostCall call;
          left = call.leftDeviceCode();
          const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
          while (!mainRan.load() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }
        s.log(left ? "Saver left device code" : "Saver kept the processor");
        s.log(mainRan.load() ? "Saver back after Main ran" : "Saver back, Main never ran");
        queueDirectory().send(mainQueue.id(), SharedHandle<Message>(new Message(42, 1)));
        s.log("Saver done");
      });
      k.startTask(saver);
      s.log(saver.state() == TaskState::Blocked && saver.waitReason() == WaitReason::HostCall
                ? "Main runs, Saver in its host call"
                : "Main runs after Saver");
      mainRan.store(true);
      mainQueue.receive();
      s.log("Main woken");
      s.finish();
    });
    s.run(main, 10000, false);
  });
  EXPECT_THAT(log, ElementsAre("Main runs, Saver in its host call", "Saver left device code",
                               "Saver back after Main ran", "Saver done", "Main woken"));
}

// In virtual time device time stands still during a host call, so no interrupt can be kept
// waiting: the call keeps the processor and the run repeats exactly.
TEST(BlockingHostCallInVirtualTime, TheCallKeepsTheProcessor) {
  auto log = runKernelScenario(TimeBase::Virtual, [](KernelScenario& s) {
    Task& main = s.makeTask("Main", 100, [&s] {
      s.kernel().startTask(s.makeIdleTask());
      s.kernel().startTask(s.makeTask("Saver", 160, [&s] {
        BlockingHostCall call;
        s.log(call.leftDeviceCode() ? "Saver left device code" : "Saver kept the processor");
      }));
      s.log("Main runs");
    });
    s.run(main, 100, false);
  });
  EXPECT_THAT(log, ElementsAre("Saver kept the processor", "Main runs"));
}

}  // namespace
}  // namespace r50::test

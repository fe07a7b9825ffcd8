// The whole device starting up: the start-up task walks the task table and the tasks take the
// processor in priority order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/platform/PosixThreads.h"
#include "host/platform/VirtualClock.h"
#include "kernel/Initialization.h"
#include "kernel/TickThread.h"
#include "tests/support/ChildProcess.h"

namespace r50::test {
namespace {

using ::testing::ElementsAre;

struct SwitchTrace {
  const char* names[64] = {};
  int count = 0;
  static void record(void* context, const Task*, const Task* to) {
    auto* trace = static_cast<SwitchTrace*>(context);
    if (trace->count < 64) trace->names[trace->count++] = to->name();
  }
};

class Quiet final : public platform::Shell {
 public:
  void requestExit() override {}
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) result.push_back(line);
  return result;
}

TEST(DeviceStartup, StartsEveryTaskInTableOrderAndRunsThemByPriority) {
  ChildOutcome outcome = runInChildProcess([](std::string& output) {
    auto* threads = new platform::PosixThreads;
    platform::Clock* clock = new platform::VirtualClock;
    auto* shell = new Quiet;
    auto* platform = new platform::Platform{*threads, *clock, *shell};
    auto sleeper = clock->createSleeper();
    auto* trace = new SwitchTrace;
    Device& device = startDevice(*platform, StartMode{}, {&SwitchTrace::record, trace, {}});
    // A second of device time: the tick runs 50 times and readies nobody.
    sleeper->sleepUntil(1000);
    Kernel::Interrupt interrupt(device.kernel);
    for (int i = 0; i < trace->count; ++i) output += std::string("switch ") + trace->names[i] + "\n";
    output += std::string("running ") + device.kernel.currentTask()->name() + "\n";
    for (const Task* t = device.kernel.blockedList().head(); t != nullptr; t = TaskList::next(*t)) {
      output += std::string("blocked ") + t->name() + "\n";
    }
    output += "ready " + std::to_string(device.kernel.readyList().count()) + "\n";
    output += "ticks " + std::to_string(device.tick.tickCount()) + "\n";
  });
  ASSERT_TRUE(outcome.finished);
  ASSERT_EQ(outcome.exitStatus, 0);
  // Initialization first; ComponentServer (255) outranks it and runs at once until it blocks;
  // once Initialization blocks, the others run from the highest priority down, Idle last.
  EXPECT_THAT(lines(outcome.output),
              ElementsAre("switch Initialization", "switch ComponentServer", "switch Initialization",
                          "switch Sonar", "switch DataStorage", "switch EventGenerator",
                          "switch GroupManager", "switch Idle", "running Idle",
                          // The blocked list is in priority order.
                          "blocked ComponentServer", "blocked Initialization", "blocked Sonar",
                          "blocked DataStorage", "blocked EventGenerator", "blocked GroupManager",
                          "ready 0", "ticks 50"));
}

}  // namespace
}  // namespace r50::test

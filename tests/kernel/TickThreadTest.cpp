// The tick on a running kernel in virtual time: its own 100 ms duty and the duties it is handed,
// each at its period and in a fixed order within one tick.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "kernel/TickThread.h"
#include "tests/support/DeviceScenario.h"

namespace r50::test {
namespace {

using ::testing::ElementsAre;

// Duties are plain functions: they find the scenario here.
KernelScenario* scenario = nullptr;

void logTwenty() {
  scenario->logAt("20ms");
}
void logFifty() {
  scenario->logAt("50ms");
}
void logOtherTwenty() {
  scenario->logAt("other 20ms");
}

// After the duties: "100ms" when the tick ran its own duty too.
void logTick(void*, std::uint32_t, TickSchedule::DutiesDue due) {
  scenario->logAt(due.every100ms ? "tick with 100ms" : "tick");
}

TEST(TickOnARunningKernel, RunsItsOwnDutyThenThe20msAndThe50msDutiesAtTheirPeriods) {
  auto log = runKernelScenario(TimeBase::Virtual, [](KernelScenario& s) {
    scenario = &s;
    s.tick().setObserver(&logTick, nullptr);
    TickThread::handDuty(TickThread::Period::Every50ms, &logFifty);
    TickThread::handDuty(TickThread::Period::Every20ms, &logTwenty);
    s.run(s.makeIdleTask(), 130, false);
  });
  EXPECT_THAT(log, ElementsAre("20ms@20", "tick@20", "20ms@40", "tick@40", "20ms@60", "50ms@60",
                               "tick@60", "20ms@80", "tick@80", "20ms@100", "tick with 100ms@100",
                               "20ms@120", "50ms@120", "tick@120"));
}

TEST(TickOnARunningKernel, ADutyHandedAgainReplacesTheOneBeforeAndNoneEndsIt) {
  auto log = runKernelScenario(TimeBase::Virtual, [](KernelScenario& s) {
    scenario = &s;
    TickThread::handDuty(TickThread::Period::Every20ms, &logTwenty);
    Task& main = s.makeTask("Main", 100, [&s] {
      s.kernel().startTask(s.makeIdleTask());
      s.kernel().clock().compute(50);
      TickThread::handDuty(TickThread::Period::Every20ms, &logOtherTwenty);
      s.kernel().clock().compute(40);
      TickThread::handDuty(TickThread::Period::Every20ms, nullptr);
    });
    s.run(main, 200, false);
  });
  EXPECT_THAT(log, ElementsAre("20ms@20", "20ms@40", "other 20ms@60", "other 20ms@80"));
}

}  // namespace
}  // namespace r50::test

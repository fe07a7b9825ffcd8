// How the kernel shares the processor among tasks, checked on a running kernel in both real and
// virtual time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/Kernel.h"
#include "tests/support/DeviceScenario.h"

namespace r50::test {
namespace {

using ::testing::ElementsAre;

struct Entry {
  std::string name;
  std::uint32_t ms;
};

// Splits "name@ms" log lines; lines without a time are left out.
std::vector<Entry> timed(const std::vector<std::string>& log) {
  std::vector<Entry> entries;
  for (const std::string& line : log) {
    auto at = line.rfind('@');
    if (at == std::string::npos) continue;
    entries.push_back({line.substr(0, at), static_cast<std::uint32_t>(std::stoul(line.substr(at + 1)))});
  }
  return entries;
}

std::vector<std::string> untimed(const std::vector<std::string>& log) {
  std::vector<std::string> lines;
  for (const std::string& line : log) {
    if (line.find('@') == std::string::npos) lines.push_back(line);
  }
  return lines;
}

class Scheduling : public ::testing::TestWithParam<TimeBase> {};

std::vector<std::string> startingTasks(TimeBase time) {
  return runKernelScenario(time, [](KernelScenario& s) {
    Task& main = s.makeTask("Main", 100, [&s] {
      s.kernel().startTask(s.makeIdleTask());
      s.log("main: starts High");
      s.kernel().startTask(s.makeTask("High", 150, [&s] { s.log("high: runs"); }));
      s.log("main: StartTask(High) returned");
      s.kernel().startTask(s.makeTask("Equal", 100, [&s] {
        s.log("equal: runs");
        s.finish();
      }));
      s.log("main: StartTask(Equal) returned");
    });
    s.run(main, 10000, false);
  });
}

TEST_P(Scheduling, StartingAHigherTaskRunsItBeforeStartTaskReturnsAndAnEqualOneWaits) {
  EXPECT_THAT(startingTasks(GetParam()),
              ElementsAre("main: starts High", "high: runs", "main: StartTask(High) returned",
                          "main: StartTask(Equal) returned", "equal: runs"));
}

std::vector<std::string> blockingAndWaking(TimeBase time) {
  return runKernelScenario(time, [](KernelScenario& s) {
    static Task* waiter = nullptr;
    Task& main = s.makeTask("Main", 200, [&s] {
      s.kernel().startTask(s.makeIdleTask());
      waiter = &s.makeTask("Waiter", 100, [&s] {
        volatile int onStack = 4711;
        s.log("waiter: blocks");
        s.kernel().lock().enter();
        s.kernel().blockCurrentTask(WaitReason::Queue);
        s.log(s.kernel().lock().isHeldByCaller() ? "waiter: lock still held" : "waiter: lock released");
        s.log(onStack == 4711 ? "waiter: stack intact" : "waiter: stack damaged");
        s.log(s.kernel().currentTask() == waiter ? "waiter: is current" : "waiter: not current");
      });
      s.kernel().startTask(*waiter);
      s.kernel().startTask(s.makeTask("Waker", 50, [&s] {
        s.log("waker: wakes the waiter");
        s.kernel().lock().enter();
        s.kernel().wakeTask(*waiter);
        s.log("waker: continues");
        s.finish();
      }));
    });
    s.run(main, 10000, false);
  });
}

TEST_P(Scheduling, ABlockedTaskContinuesWhereItBlockedWithTheLockReleased) {
  EXPECT_THAT(blockingAndWaking(GetParam()), ElementsAre("waiter: blocks", "waker: wakes the waiter", "waiter: lock released",
                               "waiter: stack intact", "waiter: is current", "waker: continues"));
}

std::vector<std::string> oneComputingTask(TimeBase time) {
  return runKernelScenario(time, [](KernelScenario& s) {
    s.logTicks();
    Task& main = s.makeTask("Main", 200, [&s] {
      s.kernel().startTask(s.makeIdleTask());
      s.kernel().startTask(s.makeTask("Low", 50, [&s] {
        s.log("low: runs");
        s.finish();
      }));
      s.kernel().startTask(s.makeTask("Worker", 100, [&s] {
        s.kernel().clock().compute(500);
        s.logAt("worker: done");
      }));
    });
    s.run(main, 10000);
  });
}

TEST_P(Scheduling, AnInterruptThatReadiesNothingResumesTheSameTask) {
  const std::vector<std::string> log = oneComputingTask(GetParam());
  // From the moment Worker runs until it is done, ticks come and go without a single switch.
  auto entries = timed(log);
  auto start = std::find_if(entries.begin(), entries.end(), [](auto& e) { return e.name == "Worker"; });
  auto done = std::find_if(entries.begin(), entries.end(), [](auto& e) { return e.name == "worker: done"; });
  ASSERT_NE(start, entries.end());
  ASSERT_NE(done, entries.end());
  int ticks = 0;
  for (auto it = start + 1; it != done; ++it) {
    EXPECT_EQ(it->name, "tick") << "switched to " << it->name << " at " << it->ms << " ms";
    ticks += it->name == "tick";
  }
  EXPECT_GE(ticks, 20);
  EXPECT_THAT(untimed(log), ElementsAre("low: runs"));
}

// Two tasks of one priority that compute for 1 s each without a kernel call: the 100 ms time
// processing makes them take turns; the lower task runs only after both are done. In real time the
// run is given room to spare (it ends when the lower task runs), since the host may lend the
// processor to other programs meanwhile.
std::vector<std::string> twoComputingTasks(TimeBase time) {
  return runKernelScenario(time, [time](KernelScenario& s) {
    Task& main = s.makeTask("Main", 200, [&s] {
      s.kernel().startTask(s.makeIdleTask());
      s.kernel().startTask(s.makeTask("Low", 50, [&s] {
        s.logAt("low: runs");
        s.finish();
      }));
      s.kernel().startTask(s.makeTask("A", 100, [&s] {
        s.kernel().clock().compute(1000);
        s.logAt("A: done");
      }));
      s.kernel().startTask(s.makeTask("B", 100, [&s] {
        s.kernel().clock().compute(1000);
        s.logAt("B: done");
      }));
    });
    s.run(main, time == TimeBase::Real ? 20000 : 3000);
  });
}

TEST_P(Scheduling, EqualTasksThatNeverBlockTakeTurnsOf100msAndStarveLowerOnes) {
  auto entries = timed(twoComputingTasks(GetParam()));
  std::vector<Entry> turns;
  std::uint32_t doneA = 0, doneB = 0, lowRuns = 0;
  for (const Entry& e : entries) {
    if (e.name == "A" || e.name == "B") turns.push_back(e);
    if (e.name == "A: done") doneA = e.ms;
    if (e.name == "B: done") doneB = e.ms;
    if (e.name == "low: runs" || e.name == "Low") lowRuns = lowRuns == 0 ? e.ms : lowRuns;
  }
  ASSERT_GT(doneA, 0u);
  ASSERT_GT(doneB, 0u);
  ASSERT_GT(lowRuns, 0u) << "the lower task never ran";
  EXPECT_GE(lowRuns, std::max(doneA, doneB)) << "the lower task ran before the busy ones were done";
  // One processor: 2 s of computing take 2 s, however many host cores there are.
  EXPECT_GE(std::max(doneA, doneB), 1900u) << "the two tasks ran at the same time";

  // Turns alternate strictly; each full turn lasts about 100 ms (exactly 100 in virtual time).
  ASSERT_GE(turns.size(), 12u);
  std::vector<std::uint32_t> lengths;
  for (std::size_t i = 1; i < turns.size(); ++i) {
    EXPECT_NE(turns[i].name, turns[i - 1].name) << "turn " << i << " at " << turns[i].ms;
    if (turns[i].ms < std::min(doneA, doneB)) lengths.push_back(turns[i].ms - turns[i - 1].ms);
  }
  ASSERT_GE(lengths.size(), 8u);
  std::sort(lengths.begin(), lengths.end());
  if (GetParam() == TimeBase::Virtual) {
    EXPECT_EQ(lengths.front(), 100u);
    EXPECT_EQ(lengths.back(), 100u);
    EXPECT_EQ(doneA, 2000u);
    EXPECT_EQ(doneB, 2000u);
  } else {
    EXPECT_NEAR(lengths[lengths.size() / 2], 100, 30) << "median turn length";
    // A late tick may shorten one turn; turns at every tick would show in the median.
    EXPECT_GE(lengths.front(), 10u);
  }
}

std::string clockName(const ::testing::TestParamInfo<TimeBase>& test) { return nameOf(test.param); }

INSTANTIATE_TEST_SUITE_P(BothClocks, Scheduling,
                         ::testing::Values(TimeBase::Real, TimeBase::Virtual), clockName);

TEST(SchedulingInVirtualTime, RepeatedRunsGiveIdenticalEventOrders) {
  const struct {
    const char* name;
    std::vector<std::string> (*scenario)(TimeBase);
  } scenarios[] = {{"starting tasks", startingTasks},
                   {"blocking and waking", blockingAndWaking},
                   {"one computing task", oneComputingTask},
                   {"two computing tasks", twoComputingTasks}};
  for (const auto& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    const std::vector<std::string> first = scenario.scenario(TimeBase::Virtual);
    ASSERT_FALSE(first.empty());
    for (int run = 2; run <= 20; ++run) {
      ASSERT_EQ(scenario.scenario(TimeBase::Virtual), first) << "run " << run << " differs";
    }
  }
}

}  // namespace
}  // namespace r50::test

namespace r50::test {
namespace {

// Interrupts from two host threads in quick succession: a task stopped for one must take part in
// the next one's stop at once, even while it is still inside the first stop. Real time only, since
// the burst runs on the host's own clock.
TEST(InterruptsInRealTime, BackToBackInterruptsFromTwoThreadsNeverLoseTheRunningTask) {
  auto log = runKernelScenario(TimeBase::Real, [](KernelScenario& s) {
    Task& main = s.makeTask("Main", 200, [&s] {
      s.kernel().startTask(s.makeIdleTask());
      s.kernel().startTask(s.makeTask("A", 100, [&s] {
        s.kernel().clock().compute(300);
        s.log("A: done");
      }));
      s.kernel().startTask(s.makeTask("B", 100, [&s] {
        s.kernel().clock().compute(300);
        s.log("B: done");
      }));
    });
    s.run(main, 0, false);
    // This thread interrupts as fast as it can for a second while the tick does too, then lets
    // the tasks finish.
    std::uint32_t interrupts = 0;
    const std::uint32_t end = s.clock().milliseconds() + 1000;
    while (s.clock().milliseconds() < end) {
      Kernel::Interrupt interrupt(s.kernel());
      ++interrupts;
    }
    s.log(interrupts > 1000 ? "many interrupts" : "few interrupts");
    // Both tasks need 300 ms of processor time each; give them room on a busy host.
    auto sleeper = s.clock().createSleeper();
    for (int waited = 0; waited < 20000; waited += 10) {
      sleeper->sleepUntil(s.clock().milliseconds() + 10);
      Kernel::Interrupt interrupt(s.kernel());
      if (s.kernel().readyList().count() == 0 &&
          std::strcmp(s.kernel().currentTask()->name(), "Idle") == 0) {
        break;
      }
    }
  });
  EXPECT_THAT(log, ::testing::UnorderedElementsAre("A: done", "B: done", "many interrupts"));
}

}  // namespace
}  // namespace r50::test

#include <gtest/gtest.h>

#include <vector>

#include "kernel/TickSchedule.h"

namespace r50 {
namespace {

// Runs the schedule on time that passes only by sleeping, with the given extra delays (host
// stalls) before chosen ticks. Returns the wake time of each tick.
struct TickRun {
  std::vector<std::uint32_t> wakeTimes;
  std::vector<std::uint32_t> deadlines;
  std::vector<TickSchedule::DutiesDue> duties;
};

TickRun simulate(std::uint32_t start, int ticks, int stallBeforeTick = -1, std::uint32_t stallMs = 0) {
  TickRun run;
  std::uint32_t now = start;
  TickSchedule schedule(now, now);
  for (int i = 0; i < ticks; ++i) {
    std::uint32_t wake = schedule.nextWakeTime(now);
    if (static_cast<std::int32_t>(wake - now) > 0) now = wake;
    if (i == stallBeforeTick) now += stallMs;
    run.wakeTimes.push_back(now);
    run.deadlines.push_back(schedule.deadline());
    run.duties.push_back(schedule.dutiesDue());
  }
  return run;
}

TEST(TickSchedule, DutiesRunEvery20And60And100Milliseconds) {
  // Also across the wrap of the millisecond counter.
  for (std::uint32_t start : {0u, 1234u, 0xFFFFFF00u}) {
    SCOPED_TRACE(start);
    TickRun run = simulate(start, 30);
    for (int i = 0; i < 30; ++i) {
      const int tick = i + 1;  // deadline = start + 20 * tick
      EXPECT_EQ(run.wakeTimes[i], start + 20u * tick);
      EXPECT_TRUE(run.duties[i].every20ms);
      EXPECT_EQ(run.duties[i].every100ms, tick % 5 == 0) << "tick " << tick;
      // The 50 ms mark moves to the deadline, so the duty runs every third tick.
      EXPECT_EQ(run.duties[i].every50ms, tick % 3 == 0) << "tick " << tick;
    }
  }
}

TEST(TickSchedule, AStallIsCaughtUpByShortTicksWithoutShiftingTheDeadlines) {
  // The host stalls the tick for 200 ms right after its first wake-up.
  TickRun run = simulate(0, 80, 0, 200);
  int lateTicks = 0;
  for (std::size_t i = 1; i < run.wakeTimes.size(); ++i) {
    EXPECT_EQ(run.deadlines[i], run.deadlines[i - 1] + 20) << "deadlines advance by 20 ms";
    if (run.wakeTimes[i] > run.deadlines[i]) {
      ++lateTicks;
      EXPECT_EQ(run.wakeTimes[i] - run.wakeTimes[i - 1], 15u) << "a late tick sleeps 15 ms";
    }
  }
  // 200 ms behind, 5 ms won back per late tick: absorbed in about 40 ticks (the last few late
  // naps reach past their deadline, so it takes a few less).
  EXPECT_GE(lateTicks, 36);
  EXPECT_LE(lateTicks, 40);
  EXPECT_EQ(run.wakeTimes.back(), run.deadlines.back()) << "back on schedule";
  // Duties follow the deadlines meanwhile: the 100 ms duty still runs on every fifth deadline.
  for (std::size_t i = 0; i < run.duties.size(); ++i) {
    EXPECT_EQ(run.duties[i].every100ms, run.deadlines[i] % 100 == 0) << "deadline " << run.deadlines[i];
  }
}

}  // namespace
}  // namespace r50

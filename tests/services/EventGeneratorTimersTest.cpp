// The event generator's timers on the running unit in virtual time: the tick on which each one
// expires, the full table, cancelling by tag and owner, stopping them all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/services/UnitRun.h"

namespace r50::test {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// What expired on `queue` until the tick count reached `until`, as "once TAG @OFFSET" and
// "every PERIOD TAG @OFFSET" lines, the offset counted in ticks from `base`. The 20 ms periodic
// timer of tag 4 is summed up instead: its first and last offset and whether it missed a tick.
void logExpiries(MessageQueue& queue, std::uint32_t base, std::uint32_t until) {
  std::uint32_t everyTickFirst = 0;
  std::uint32_t everyTickLast = 0;
  int everyTickCount = 0;
  while (ticks() < until) {
    SharedHandle<Message> message = queue.receive();
    const std::uint32_t offset = ticks() - base;
    if (const auto* once = dynamic_cast<const TimerExpiryMessage*>(message.get())) {
      unitLog.add("once %u @%u", static_cast<unsigned>(once->tag), offset);
    } else if (const auto* every = dynamic_cast<const PeriodicExpiryMessage*>(message.get())) {
      if (every->tag != 4) {
        unitLog.add("every %u %u @%u", every->period, static_cast<unsigned>(every->tag), offset);
        continue;
      }
      if (everyTickCount == 0) everyTickFirst = offset;
      everyTickLast = offset;
      ++everyTickCount;
    }
  }
  unitLog.add("every tick: %d from @%u to @%u", everyTickCount, everyTickFirst, everyTickLast);
}

void expiryEntry(void*) {
  EventGenerator& generator = eventGenerator();
  auto* queue = new MessageQueue;
  auto* other = new MessageQueue;
  while (ticks() < 10) pauseTask(100);
  const std::uint32_t base = ticks();
  generator.startOneShot(0, 1, queue->id());
  generator.startOneShot(50, 2, queue->id());
  generator.startOneShot(1000, 3, queue->id());
  generator.startPeriodic(10, 4, queue->id());
  generator.startPeriodic(100, 5, queue->id());
  // The same tag for two owners: cancelling one leaves the other.
  generator.startOneShot(60, 6, queue->id());
  generator.startOneShot(60, 6, other->id());
  unitLog.add("cancel with a stranger's queue: %d", generator.cancel(6, QueueId{7, 7}) ? 1 : 0);
  unitLog.add("cancel: %d", generator.cancel(6, queue->id()) ? 1 : 0);
  logExpiries(*queue, base, base + 51);
  SharedHandle<Message> message;
  while (other->get(message) == ResultOk) {
    if (const auto* once = dynamic_cast<const TimerExpiryMessage*>(message.get())) {
      unitLog.add("other once %u", static_cast<unsigned>(once->tag));
    }
  }
  unitLog.add("cancel periodic: %d %d", generator.cancel(4, queue->id()) ? 1 : 0,
              generator.cancel(5, queue->id()) ? 1 : 0);
  unitLog.add("armed: %d", generator.timerCount());
  unitDone.store(true);
  for (;;) queue->receive();
}

TEST(EventGeneratorTimers, EachExpiresOnItsTick) {
  UnitRun run{{{120, &expiryEntry, nullptr, true, 4096, "Timers"}}};
  run.replacedRows = {kQuietGroupManager};
  const auto lines = runUnit(run);
  // ms / 20 ticks after arming, rounded down; 0 ms on the next tick; a periodic timer below
  // 20 ms every tick. Timers due on the same tick expire in no particular order.
  EXPECT_THAT(lines, UnorderedElementsAre("cancel with a stranger's queue: 0", "cancel: 1", "once 1 @1", "once 2 @2",
                                 "every 100 5 @5", "every 100 5 @10", "every 100 5 @15", "every 100 5 @20",
                                 "every 100 5 @25", "every 100 5 @30", "every 100 5 @35", "every 100 5 @40",
                                 "every 100 5 @45", "once 3 @50", "every 100 5 @50",
                                 "every tick: 51 from @1 to @51", "other once 6", "cancel periodic: 1 1",
                                 "armed: 0"));
}

void capacityEntry(void*) {
  EventGenerator& generator = eventGenerator();
  auto* queue = new MessageQueue;
  while (ticks() < 10) pauseTask(100);
  int armed = 0;
  for (std::uint16_t tag = 100; tag < 150; ++tag) armed += generator.startOneShot(200, tag, queue->id()) ? 1 : 0;
  unitLog.add("armed %d of 50", armed);
  unitLog.add("51st: %d", generator.startOneShot(0, 150, queue->id()) ? 1 : 0);
  unitLog.add("after a cancel: %d", generator.cancel(100, queue->id()) && generator.startOneShot(0, 151, queue->id()) ? 1 : 0);
  int expired = 0;
  bool refusedFired = false;
  bool cancelledFired = false;
  while (expired < 50) {
    SharedHandle<Message> message = queue->receive();
    const auto* once = dynamic_cast<const TimerExpiryMessage*>(message.get());
    if (once == nullptr) continue;
    ++expired;
    refusedFired = refusedFired || once->tag == 150;
    cancelledFired = cancelledFired || once->tag == 100;
    // Each expiry frees a place at once.
    if (expired == 1) unitLog.add("after an expiry: %d", generator.startOneShot(1000, 152, queue->id()) ? 1 : 0);
  }
  unitLog.add("refused fired: %d, cancelled fired: %d", refusedFired ? 1 : 0, cancelledFired ? 1 : 0);
  // Stopping all timers: the one armed after the expiry never expires.
  generator.stopAllTimers();
  unitLog.add("armed after stop: %d", generator.timerCount());
  const std::uint32_t stopped = ticks();
  while (ticks() < stopped + 60) pauseTask(100);
  SharedHandle<Message> late;
  unitLog.add("late expiries: %d", queue->get(late) == ResultOk ? 1 : 0);
  unitDone.store(true);
  for (;;) queue->receive();
}

TEST(EventGeneratorTimers, TheFiftyFirstIsRefusedUntilAPlaceIsFree) {
  UnitRun run{{{120, &capacityEntry, nullptr, true, 4096, "Timers"}}};
  run.replacedRows = {kQuietGroupManager};
  const auto lines = runUnit(run);
  EXPECT_THAT(lines, ElementsAre("armed 50 of 50", "51st: 0", "after a cancel: 1", "after an expiry: 1",
                                 "refused fired: 0, cancelled fired: 0", "armed after stop: 0", "late expiries: 0"));
}

}  // namespace
}  // namespace r50::test

// The group manager's timer ids: a running counter that never hands out the id meaning "none",
// and timers forgotten at the unit's timers as soon as the manager forgets them.
#include <gtest/gtest.h>

#include <vector>

#include "servers/GroupManagerTimers.h"
#include "servers/TimerPort.h"

namespace r50::test {
namespace {

// The unit's timers, as a list of the one-shot tags armed.
class ArmedTags final : public TimerPort {
 public:
  bool startOneShot(std::uint32_t, std::uint16_t tag, QueueId) override {
    armed.push_back(tag);
    return true;
  }
  bool startPeriodic(std::uint32_t, std::uint16_t, QueueId) override { return true; }
  bool cancel(std::uint16_t tag, QueueId) override {
    std::erase(armed, tag);
    return true;
  }
  void stopAllTimers() override { armed.clear(); }
  bool oneShotExpiry(const Message&, std::uint16_t&) const override { return false; }
  bool periodicExpiry(const Message&) const override { return false; }
  std::vector<std::uint16_t> armed;
};

TEST(GroupManagerTimers, IdsRunOnPastTheEndOfTheirRangeWithoutEverNamingNone) {
  ArmedTags port;
  GroupManagerTimers timers;
  timers.attach(&port, QueueId{1, 0});
  // Every id once, then round again: the repeat timer is started 65536 times.
  for (int i = 0; i < 0x10000; ++i) timers.start(GroupManagerTimers::RepeatTimer, 500);
  ASSERT_EQ(port.armed.size(), 1u) << "each start forgets the timer before";
  EXPECT_EQ(port.armed.front(), 0u) << "after 0xFFFE comes 0, never 0xFFFF";
  EXPECT_TRUE(timers.running(GroupManagerTimers::RepeatTimer));
  GroupManagerTimers::Kind kind = GroupManagerTimers::kKinds;
  EXPECT_FALSE(timers.expired(GroupManagerTimers::kNone, kind));
  EXPECT_TRUE(timers.expired(0, kind));
  EXPECT_EQ(kind, GroupManagerTimers::RepeatTimer);
}

TEST(GroupManagerTimers, AnExpiryNamesItsTimerOnceAndATimerForgottenNeverFires) {
  ArmedTags port;
  GroupManagerTimers timers;
  timers.attach(&port, QueueId{1, 0});
  timers.start(GroupManagerTimers::PowerTimer, 1000);      // id 0
  timers.start(GroupManagerTimers::InactivityTimer, 3000);  // id 1
  timers.cancel(GroupManagerTimers::InactivityTimer);
  EXPECT_EQ(port.armed, std::vector<std::uint16_t>{0}) << "cancelled at the unit's timers too";

  GroupManagerTimers::Kind kind = GroupManagerTimers::kKinds;
  EXPECT_FALSE(timers.expired(1, kind)) << "a late expiry of the cancelled timer";
  ASSERT_TRUE(timers.expired(0, kind));
  EXPECT_EQ(kind, GroupManagerTimers::PowerTimer);
  EXPECT_FALSE(timers.expired(0, kind)) << "the same expiry twice";
  EXPECT_FALSE(timers.running(GroupManagerTimers::PowerTimer));

  timers.start(GroupManagerTimers::BlinkTimer, 500);  // id 2
  timers.stopAll();
  EXPECT_TRUE(port.armed.empty());
  EXPECT_FALSE(timers.expired(2, kind)) << "every timer stopped at the power-off";
}

}  // namespace
}  // namespace r50::test

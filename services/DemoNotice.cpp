/*
 * Counts the demo notice's periods down one tick at a time and, when one ends, decides under the
 * mutex what the caller should do.
 */
#include "services/DemoNotice.h"

#include "servers/ModeIds.h"

namespace r50 {

namespace {
// The two layouts the demo alternates, by toggle: mode and page.
constexpr std::int32_t kLayouts[2][2] = {{ModeIds::Sonar, ModeIds::SonarFullChartPage},
                                         {ModeIds::Sonar, ModeIds::SonarGlowplotPage}};
}  // namespace

DemoNotice::Action DemoNotice::tick(bool demoOn, bool (*keyActivity)()) {
  Action action;
  Mutex::Guard guard(mutex_);
  // With demo mode off the count is only rearmed, and the returned action stays empty.
  if (ticksLeft_ == 0 && !demoOn) ticksLeft_ = kIdleTicks;
  if (ticksLeft_ == 0 && demoOn) {
    ticksLeft_ = kDemoTicks;
    if (keyActivity != nullptr && keyActivity()) {
      quietPeriods_ = 0;
    } else if (quietPeriods_ < kQuietPeriods) {
      // A key press sets the count to 0; the next four quiet periods only raise the notice, and
      // the fifth asks for a restart and a switch. The count starts at 5, so no restart comes
      // before a key is used.
      if (++quietPeriods_ == kQuietPeriods) {
        action.restart = true;
        action.switchLayout = true;
      }
    } else {
      action.switchLayout = true;
    }
    if (action.switchLayout) {
      // The toggle starts at 0, so the first switch picks the glowplot page.
      toggle_ = static_cast<std::uint8_t>(1 - toggle_);
      action.layoutMode = kLayouts[toggle_][0];
      action.layoutPage = kLayouts[toggle_][1];
    }
    action.raiseNotice = true;
  }
  --ticksLeft_;
  return action;
}

std::int32_t DemoNotice::ticksLeft() {
  Mutex::Guard guard(mutex_);
  return ticksLeft_;
}

std::int32_t DemoNotice::quietPeriods() {
  Mutex::Guard guard(mutex_);
  return quietPeriods_;
}

}  // namespace r50

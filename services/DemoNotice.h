#pragma once

#include <cstdint>

#include "kernel/Mutex.h"

namespace r50 {

// The demo mode's periodic notice, counted in 20 ms ticks of the event generator. With demo mode
// on, every 30 s it shows "Demo Mode" for 5 s and, while nobody touches the keys, alternates the
// two page layouts; the fifth quiet notice after a key was used restarts the unit from its
// factory settings first. With demo mode off it only counts down 5 minutes at a time. Guarded by
// its own mutex; it decides, the event generator acts with every lock released.
class DemoNotice {
 public:
  static constexpr std::int32_t kFirstTicks = 200;      // 4 s after start
  static constexpr std::int32_t kDemoTicks = 1500;      // 30 s
  static constexpr std::int32_t kIdleTicks = 15000;     // 5 minutes
  static constexpr std::int32_t kQuietPeriods = 5;

  // What a tick asks for, in this order.
  struct Action {
    bool restart = false;
    bool switchLayout = false;
    // The layout to ask the group manager for: mode (group) and page.
    std::int32_t layoutMode = 0;
    std::int32_t layoutPage = 0;
    bool raiseNotice = false;
  };

  // One tick. `keyActivity` is asked (and so cleared) only when a demo period ends.
  Action tick(bool demoOn, bool (*keyActivity)());

  // Inspection.
  std::int32_t ticksLeft();
  std::int32_t quietPeriods();

 private:
  Mutex mutex_;
  std::int32_t ticksLeft_ = kFirstTicks;
  std::int32_t quietPeriods_ = kQuietPeriods;
  std::uint8_t toggle_ = 0;
};

}  // namespace r50

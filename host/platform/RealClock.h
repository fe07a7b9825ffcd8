#pragma once

#include <cstdint>
#include <ctime>

#include "platform/Clock.h"

namespace r50::platform {

// Device time that follows the host's monotonic clock.
class RealClock final : public Clock {
 public:
  RealClock();
  std::uint32_t milliseconds() const override;
  void idle(std::uint32_t ms) override;
  void compute(std::uint32_t ms) override;
  std::unique_ptr<Sleeper> createSleeper(WakeOrder order) override;
  bool isVirtual() const override { return false; }

  // The host time at which milliseconds() reads `deadline` (the nearest such time).
  timespec hostTimeOf(std::uint32_t deadline) const;

 private:
  timespec origin_{};
};

}  // namespace r50::platform

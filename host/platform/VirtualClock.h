#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/Clock.h"

namespace r50::platform {

// Device time that stands still while the device is busy and jumps ahead when it is idle, so
// that a headless run is as fast as the host allows and repeats exactly.
//
// Time moves only when the running task calls idle() or compute(), and only once every Sleeper
// (the host threads that act at given times: the tick, a key script) has gone back to sleep. The
// clock then jumps to the earliest of the task's own target and the sleepers' deadlines, and wakes
// the sleepers that are due, one at a time (in their wake order, then in order of creation), each
// after the one before has gone back to sleep. A woken sleeper typically interrupts the device, which stops the
// running task inside idle() or compute(); so every interrupt happens at an exact virtual time
// and at the same point of the firmware in every run.
//
// Everything here is atomics and futex waits: a task thread may be stopped anywhere in it, and
// must not be holding a lock that the interrupting thread needs.
class VirtualClock final : public Clock {
 public:
  static constexpr std::size_t kMaxSleepers = 16;

  VirtualClock() = default;
  std::uint32_t milliseconds() const override;
  void idle(std::uint32_t ms) override { advanceBy(ms); }
  void compute(std::uint32_t ms) override { advanceBy(ms); }
  std::unique_ptr<Sleeper> createSleeper(WakeOrder order) override;
  bool isVirtual() const override { return true; }

  // The full count of milliseconds, which never wraps.
  std::uint64_t now() const { return now_.load(); }

 private:
  friend class VirtualSleeper;
  static constexpr std::uint64_t kNotSleeping = UINT64_MAX;

  struct Slot {
    std::atomic<bool> inUse{false};
    WakeOrder order = WakeOrder::Outside;
    std::atomic<std::uint64_t> deadline{kNotSleeping};
    std::atomic<std::uint32_t> wakeCount{0};
  };

  void advanceBy(std::uint64_t ms);
  // Wakes the first due sleeper, if any; returns whether it woke one.
  bool wakeFirstDueSleeper();
  void waitUntilSleepersRest();
  std::uint64_t earliestDeadline() const;
  void sleep(Slot& slot, std::uint64_t deadline);
  void release(Slot& slot);

  std::atomic<std::uint64_t> now_{0};
  // Sleepers that exist and are not sleeping: time waits for them.
  std::atomic<std::uint32_t> awake_{0};
  std::array<Slot, kMaxSleepers> slots_{};
};

}  // namespace r50::platform

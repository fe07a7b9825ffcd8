#pragma once

#include <cstdint>

namespace r50 {

// The arithmetic of the 20 ms tick: deadlines that advance by exactly 20 ms per tick, whatever
// the host's delays, and the marks of the periodic duties. Times are device milliseconds; all
// differences are taken modulo 2^32.
class TickSchedule {
 public:
  static constexpr std::uint32_t kTickMs = 20;
  // How long a late tick sleeps: a little less than a tick, so a delay is caught up gradually.
  static constexpr std::uint32_t kLateSleepMs = 15;

  struct DutiesDue {
    bool every100ms = false;
    bool every20ms = false;
    bool every50ms = false;
  };

  // `marksTime` starts the three duty marks, `startTime` the first deadline.
  TickSchedule(std::uint32_t marksTime, std::uint32_t startTime);

  // Moves to the next deadline and returns when to wake for it, given the time now: the deadline
  // itself, or, when that has passed already, 15 ms from now.
  std::uint32_t nextWakeTime(std::uint32_t now);

  // Which duties the current deadline runs, in the fixed order 100 ms, 20 ms, 50 ms; the marks of
  // those that run move to the deadline (not by their period).
  DutiesDue dutiesDue();

  std::uint32_t deadline() const { return deadline_; }

 private:
  std::uint32_t deadline_;
  std::uint32_t mark100_;
  std::uint32_t mark20_;
  std::uint32_t mark50_;
};

}  // namespace r50

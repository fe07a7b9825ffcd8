/*
 * Deadlines advance from the start time in fixed 20 ms steps even after a late tick, and each duty
 * runs once the deadline is its period past its mark.
 */
#include "kernel/TickSchedule.h"

namespace r50 {

TickSchedule::TickSchedule(std::uint32_t marksTime, std::uint32_t startTime)
    : deadline_(startTime), mark100_(marksTime), mark20_(marksTime), mark50_(marksTime) {}

std::uint32_t TickSchedule::nextWakeTime(std::uint32_t now) {
  deadline_ += kTickMs;
  // The signed difference survives wraparound: a deadline of 4 against now 0xFFFFFFF8 is 12 ahead.
  if (static_cast<std::int32_t>(deadline_ - now) > 0) return deadline_;
  return now + kLateSleepMs;
}

TickSchedule::DutiesDue TickSchedule::dutiesDue() {
  DutiesDue due;
  if (deadline_ - mark100_ >= 100) {
    mark100_ = deadline_;
    due.every100ms = true;
  }
  if (deadline_ - mark20_ >= 20) {
    mark20_ = deadline_;
    due.every20ms = true;
  }
  if (deadline_ - mark50_ >= 50) {
    mark50_ = deadline_;
    due.every50ms = true;
  }
  return due;
}

}  // namespace r50

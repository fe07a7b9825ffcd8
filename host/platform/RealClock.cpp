#include "host/platform/RealClock.h"

#include <cerrno>

namespace r50::platform {

namespace {

constexpr std::int64_t kNanosPerMilli = 1'000'000;
constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

timespec monotonicNow() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

std::int64_t nanosBetween(const timespec& from, const timespec& to) {
  return (to.tv_sec - from.tv_sec) * kNanosPerSecond + (to.tv_nsec - from.tv_nsec);
}

timespec plusNanos(timespec t, std::int64_t nanos) {
  std::int64_t total = t.tv_nsec + nanos;
  t.tv_sec += total / kNanosPerSecond;
  t.tv_nsec = total % kNanosPerSecond;
  if (t.tv_nsec < 0) {
    t.tv_nsec += kNanosPerSecond;
    t.tv_sec -= 1;
  }
  return t;
}

// Sleeps until an absolute monotonic time. A task thread's nap may be cut short by the park
// signal; it then simply sleeps on to the same wake-up time.
void sleepUntilHostTime(const timespec& wake) {
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
  }
}

class RealSleeper final : public Sleeper {
 public:
  explicit RealSleeper(const RealClock& clock) : clock_(clock) {}
  void sleepUntil(std::uint32_t deadline) override {
    if (static_cast<std::int32_t>(deadline - clock_.milliseconds()) <= 0) return;
    sleepUntilHostTime(clock_.hostTimeOf(deadline));
  }

 private:
  const RealClock& clock_;
};

}  // namespace

RealClock::RealClock() : origin_(monotonicNow()) {}

std::uint32_t RealClock::milliseconds() const {
  return static_cast<std::uint32_t>(nanosBetween(origin_, monotonicNow()) / kNanosPerMilli);
}

timespec RealClock::hostTimeOf(std::uint32_t deadline) const {
  std::int64_t elapsed = nanosBetween(origin_, monotonicNow()) / kNanosPerMilli;
  std::int32_t ahead = static_cast<std::int32_t>(deadline - static_cast<std::uint32_t>(elapsed));
  return plusNanos(origin_, (elapsed + ahead) * kNanosPerMilli);
}

void RealClock::idle(std::uint32_t ms) {
  sleepUntilHostTime(plusNanos(monotonicNow(), static_cast<std::int64_t>(ms) * kNanosPerMilli));
}

// Spins until this thread has had `ms` of processor time. Time spent stopped by an interrupt or
// waiting for the host's scheduler does not count, just as a preempted task's computation on the
// unit takes the same number of cycles however long it is kept waiting.
void RealClock::compute(std::uint32_t ms) {
  timespec start;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
  const timespec end = plusNanos(start, static_cast<std::int64_t>(ms) * kNanosPerMilli);
  for (;;) {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    if (nanosBetween(now, end) <= 0) return;
  }
}

std::unique_ptr<Sleeper> RealClock::createSleeper(WakeOrder) {
  return std::make_unique<RealSleeper>(*this);
}

}  // namespace r50::platform

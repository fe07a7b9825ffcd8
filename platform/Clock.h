#pragma once

#include <cstdint>
#include <memory>

namespace r50::platform {

// A host thread that is not a task but acts on the device at given times (the tick, a key script,
// the end of a headless run) waits through its own Sleeper.
class Sleeper {
 public:
  virtual ~Sleeper() = default;
  // Returns once the device clock has reached `deadline` (a milliseconds() value; the
  // difference is taken modulo 2^32, so the counter may wrap). Returns at once if it has.
  virtual void sleepUntil(std::uint32_t deadline) = 0;
  // Lets the device take in what this thread just did (a key) before it acts again at the same
  // moment (a screenshot). In virtual time, returns once the device has run everything that was
  // ready and is idle again, with the clock where it was; in real time, returns at once.
  virtual void letDeviceCatchUp() {}
};

// The device's millisecond counter. Two kinds exist: real time, which follows the host's
// monotonic clock, and virtual time, which stands still while any task can run and moves on only
// when the device is idle or a task spends time computing.
class Clock {
 public:
  virtual ~Clock() = default;

  // Milliseconds since the clock was made; wraps after about 49.7 days.
  virtual std::uint32_t milliseconds() const = 0;

  // The running task leaves the processor idle for `ms` (the Idle task's nap).
  virtual void idle(std::uint32_t ms) = 0;

  // The running task keeps the processor busy for `ms` of its own running time, without any
  // kernel call. Time during which an interrupt or another task holds the processor does not count.
  virtual void compute(std::uint32_t ms) = 0;

  // The order in which sleepers due at the same millisecond act, first to last: the device's own
  // timer before the world outside it (a key script, the end of a run).
  enum class WakeOrder { DeviceTimer = 0, Outside = 1 };

  // Makes a Sleeper. Make it before starting the thread that will use it: in virtual time the
  // clock counts it as busy from creation until its first sleep, so time cannot run ahead of a
  // thread that has not started waiting yet.
  virtual std::unique_ptr<Sleeper> createSleeper(WakeOrder order = WakeOrder::Outside) = 0;

  virtual bool isVirtual() const = 0;
};

}  // namespace r50::platform

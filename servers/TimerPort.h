#pragma once

#include <cstdint>

#include "kernel/Message.h"
#include "kernel/QueueId.h"

namespace r50 {

// The unit's timers (20 ms resolution), as a server that owns a queue uses them. A one-shot
// timer's expiry reaches the owner's queue as a message that oneShotExpiry() recognises and
// whose tag it reads; a periodic timer's as one that periodicExpiry() recognises. The event
// generator keeps them.
class TimerPort {
 public:
  virtual ~TimerPort() = default;
  // False when the timer table is full: that timer never fires.
  virtual bool startOneShot(std::uint32_t ms, std::uint16_t tag, QueueId owner) = 0;
  virtual bool startPeriodic(std::uint32_t ms, std::uint16_t tag, QueueId owner) = 0;
  virtual bool cancel(std::uint16_t tag, QueueId owner) = 0;
  // Every timer of the unit stops (the power-off sequence).
  virtual void stopAllTimers() = 0;
  // Whether `message` is a one-shot expiry, and its tag.
  virtual bool oneShotExpiry(const Message& message, std::uint16_t& tag) const = 0;
  virtual bool periodicExpiry(const Message& message) const = 0;
};

}  // namespace r50

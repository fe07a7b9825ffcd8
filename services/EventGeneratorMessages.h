#pragma once

#include <cstdint>

#include "kernel/ComponentId.h"
#include "kernel/Message.h"

namespace r50 {

// The event generator's protocol (component 25): what its own queue receives, and the timer
// expiries it sends to the owners of timers.
enum EventGeneratorCode : std::uint16_t {
  // To a timer's owner: a one-shot timer ran out (TimerExpiryMessage). On the event generator's
  // own queue: its own one-shot timer ran out, which fires event 0.
  EventGeneratorTimerExpiry = 0,
  // To a timer's owner: a periodic timer ran out once more (PeriodicExpiryMessage).
  EventGeneratorPeriodicExpiry = 1,
  // The tick thread's 20 ms tick (a plain Message without payload).
  EventGeneratorTick = 2,
  // Fire the event named in the payload (FireEventMessage).
  EventGeneratorFireEvent = 42,
};

// Event numbers the event generator fires by itself.
enum GeneratorEvent : std::uint32_t {
  EventOwnTimer = 0,
  EventBlink = 1,
  EventPing = 2,
  // A ping while the device is loaded (every second ping), and every depth update.
  EventPingThinned = 3,
  EventTriple = 4,
  EventSpeed = 5,
  EventSensitivity = 6,
  EventRangeChanged = 7,
  // The software update's status changed: a data block arrived further, or was let go of.
  EventUpdateStatus = 8,
  EventScreenUpdate = 38,
};

// An event that the event generator never fires itself: fired through FireEventMessage, its
// redraw is composed at once (delivery mode 0) instead of with the next screen update.
inline constexpr std::uint32_t EventRedrawAtOnce = 13;

class TimerExpiryMessage final : public Message {
 public:
  explicit TimerExpiryMessage(std::uint16_t timerTag)
      : Message(EventGeneratorId, EventGeneratorTimerExpiry), tag(timerTag) {}
  std::uint16_t tag;
};

// The period comes first; the tag follows it, so an owner of several periodic timers can tell
// them apart.
class PeriodicExpiryMessage final : public Message {
 public:
  PeriodicExpiryMessage(std::uint32_t periodMs, std::uint16_t timerTag)
      : Message(EventGeneratorId, EventGeneratorPeriodicExpiry), period(periodMs), tag(timerTag) {}
  std::uint32_t period;
  std::uint16_t tag;
};

class FireEventMessage final : public Message {
 public:
  explicit FireEventMessage(std::uint32_t eventNumber)
      : Message(EventGeneratorId, EventGeneratorFireEvent), event(eventNumber) {}
  std::uint32_t event;
};

}  // namespace r50

#pragma once

#include <array>
#include <cstdint>

#include "kernel/Message.h"
#include "kernel/QueueId.h"

namespace r50 {

class TimerPort;

// The group manager's timers, one of each kind at a time, on the unit's timers. Each start
// takes a new id from a running counter; a timer is forgotten by setting its id to none, so a
// late expiry of a forgotten one names no timer and does nothing.
class GroupManagerTimers {
 public:
  enum Kind : int {
    RepeatTimer,       // a held key repeats
    InactivityTimer,   // popup help after a while without keys
    PowerTimer,        // PWR held long enough to power off
    ZoomInHoldTimer,   // ZIN held
    ZoomOutHoldTimer,  // ZOUT held
    BlinkTimer,        // the selected pane blinks while panes are chosen
    CoalesceTimer,     // redraw requests gathered into one composition
    kKinds,
  };
  static constexpr std::uint16_t kNone = 0xFFFF;

  GroupManagerTimers() { ids_.fill(kNone); }

  // The unit's timers (null: none, and no timer ever runs) and the queue their expiries go to.
  void attach(TimerPort* port, QueueId owner);

  // A timer the manager forgets is cancelled at the unit's timers too, so that fast typing never
  // fills their table with timers nobody waits for.
  void start(Kind kind, std::uint32_t ms);
  void cancel(Kind kind);
  bool running(Kind kind) const { return ids_[static_cast<std::size_t>(kind)] != kNone; }
  // The periodic tick, started again from now.
  void startTick(std::uint32_t periodMs);
  // Every timer of the unit stops (the power-off); the manager's are all forgotten.
  void stopAll();

  // Whether `message` is the expiry of a one-shot timer, and its tag.
  bool oneShotExpiry(const Message& message, std::uint16_t& tag) const;
  // Whether `message` is an expiry of the tick.
  bool tickExpiry(const Message& message) const;
  // The kind of timer that expiry tag `tag` names, now forgotten; false for a stale tag.
  bool expired(std::uint16_t tag, Kind& kind);

 private:
  std::uint16_t nextId();

  TimerPort* port_ = nullptr;
  QueueId owner_ = QueueId::none();
  std::array<std::uint16_t, kKinds> ids_{};
  std::uint16_t tickId_ = kNone;
  std::uint16_t nextId_ = 0;
};

}  // namespace r50

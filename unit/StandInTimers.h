#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "kernel/Message.h"
#include "kernel/QueueId.h"
#include "servers/GroupManagerLinks.h"

namespace r50 {

// The timers of the event generator, until the event generator itself is part of the unit: a
// table of 50 one-shot and periodic timers counted in 20 ms ticks of the device clock, served by
// a host thread that wakes on every tick and sends the expiries from inside the interrupt
// bracket, as the event generator's own timer processing will. Expiries come as component 25,
// code 0 (one-shot, the tag) and code 1 (periodic, the period and the tag).
class StandInTimers final : public ManagerTimers {
 public:
  static constexpr int kCapacity = 50;
  static constexpr std::uint32_t kTickMs = 20;

  class OneShotExpiry final : public Message {
   public:
    explicit OneShotExpiry(std::uint16_t timerTag) : Message(25, 0), tag(timerTag) {}
    std::uint16_t tag;
  };
  class PeriodicExpiry final : public Message {
   public:
    PeriodicExpiry(std::uint32_t periodMs, std::uint16_t timerTag) : Message(25, 1), period(periodMs), tag(timerTag) {}
    std::uint32_t period;
    std::uint16_t tag;
  };

  // Starts the tick thread once; the device's kernel must be running.
  void start();

  bool startOneShot(std::uint32_t ms, std::uint16_t tag, QueueId owner) override;
  bool startPeriodic(std::uint32_t ms, std::uint16_t tag, QueueId owner) override;
  bool cancel(std::uint16_t tag, QueueId owner) override;
  void stopAllTimers() override;
  bool oneShotExpiry(const Message& message, std::uint16_t& tag) const override;
  bool periodicExpiry(const Message& message) const override;
  bool batteryLow() override { return false; }

 private:
  struct Slot {
    bool armed = false;
    std::uint16_t tag = 0;
    QueueId owner = QueueId::none();
    std::uint32_t period = 0;
    std::uint32_t due = 0;
  };

  bool arm(std::uint32_t period, std::uint32_t ms, std::uint16_t tag, QueueId owner);
  // Inside the interrupt bracket: one tick of the table.
  void tick();

  bool started_ = false;
  std::uint32_t ticks_ = 0;
  std::array<Slot, kCapacity> slots_{};
};

}  // namespace r50

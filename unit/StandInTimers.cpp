/*
 * Keeps a fixed table of 50 timer slots counted in 20 ms ticks; start() launches the host thread
 * that drives tick(). The arm, cancel and stop calls change slots under the kernel lock. tick()
 * runs inside the interrupt bracket and sends each expiry to the owning queue as a one-shot or
 * periodic message. The owner tells the two kinds apart with the expiry checks.
 */
#include "unit/StandInTimers.h"

#include "kernel/Kernel.h"
#include "kernel/KernelLock.h"
#include "kernel/QueueDirectory.h"

namespace r50 {

namespace {
constexpr std::int32_t kSendTimeoutMs = 12000;
}  // namespace

void StandInTimers::start() {
  {
    KernelLock::Guard guard(kernelLock());
    // The flag is tested and set under the lock, so a second start() returns without starting
    // another thread.
    if (started_) return;
    started_ = true;
  }
  Kernel& kernel = Kernel::instance();
  // Made here, before the thread runs, so that virtual time waits for it from the start.
  std::shared_ptr<platform::Sleeper> sleeper = kernel.clock().createSleeper(platform::Clock::WakeOrder::DeviceTimer);
  kernel.threads().startHostThread("Timers", [this, sleeper, &kernel] {
    // The deadline advances by exactly one tick from the first reading, so the time tick() takes
    // does not add drift.
    std::uint32_t next = kernel.clock().milliseconds();
    for (;;) {
      next += kTickMs;
      sleeper->sleepUntil(next);
      Kernel::Interrupt interrupt(kernel);
      tick();
    }
  });
}

// Takes the first free slot; duplicate tags are allowed, and when all 50 slots are armed it
// returns false. The delay rounds down to whole ticks: with ticks_ at 100 and ms 50, due is 102,
// so it fires after 40 ms. A delay under 20 ms fires on the very next tick.
bool StandInTimers::arm(std::uint32_t period, std::uint32_t ms, std::uint16_t tag, QueueId owner) {
  KernelLock::Guard guard(kernelLock());
  for (Slot& slot : slots_) {
    if (slot.armed) continue;
    slot = {true, tag, owner, period, ticks_ + ms / kTickMs};
    return true;
  }
  return false;
}

bool StandInTimers::startOneShot(std::uint32_t ms, std::uint16_t tag, QueueId owner) { return arm(0, ms, tag, owner); }

bool StandInTimers::startPeriodic(std::uint32_t ms, std::uint16_t tag, QueueId owner) {
  // A period under one tick becomes one tick, so a periodic timer never re-arms with a zero step.
  const std::uint32_t period = ms < kTickMs ? kTickMs : ms;
  return arm(period, period, tag, owner);
}

// Only the first armed slot with this tag and owner is freed, so a duplicate needs one call each.
bool StandInTimers::cancel(std::uint16_t tag, QueueId owner) {
  KernelLock::Guard guard(kernelLock());
  for (Slot& slot : slots_) {
    if (slot.armed && slot.tag == tag && slot.owner == owner) {
      slot.armed = false;
      return true;
    }
  }
  return false;
}

void StandInTimers::stopAllTimers() {
  KernelLock::Guard guard(kernelLock());
  for (Slot& slot : slots_) slot.armed = false;
}

void StandInTimers::tick() {
  // The tick count is advanced before any slot is checked. The signed difference keeps due checks
  // right when the counter wraps.
  ++ticks_;
  for (Slot& slot : slots_) {
    if (!slot.armed || static_cast<std::int32_t>(ticks_ - slot.due) < 0) continue;
    Message* expiry = nullptr;
    if (slot.period == 0) {
      slot.armed = false;
      expiry = new OneShotExpiry(slot.tag);
    } else {
      // The next due time counts from this tick, so a late tick pushes later expiries back.
      slot.due = ticks_ + slot.period / kTickMs;
      expiry = new PeriodicExpiry(slot.period, slot.tag);
    }
    if (expiry != nullptr) queueDirectory().send(slot.owner, SharedHandle<Message>(expiry), kSendTimeoutMs);
  }
}

// The expiry is recognised by its C++ type, not by component and code.
bool StandInTimers::oneShotExpiry(const Message& message, std::uint16_t& tag) const {
  const auto* expiry = dynamic_cast<const OneShotExpiry*>(&message);
  if (expiry == nullptr) return false;
  tag = expiry->tag;
  return true;
}

bool StandInTimers::periodicExpiry(const Message& message) const {
  return dynamic_cast<const PeriodicExpiry*>(&message) != nullptr;
}

}  // namespace r50

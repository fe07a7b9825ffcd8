#include "host/platform/VirtualClock.h"

#include <cstdio>
#include <cstdlib>

#include "host/platform/Futex.h"

namespace r50::platform {

class VirtualSleeper final : public Sleeper {
 public:
  VirtualSleeper(VirtualClock& clock, VirtualClock::Slot& slot) : clock_(clock), slot_(slot) {}
  ~VirtualSleeper() override { clock_.release(slot_); }

  void sleepUntil(std::uint32_t deadline) override {
    const std::uint64_t now = clock_.now();
    const std::int32_t ahead = static_cast<std::int32_t>(deadline - static_cast<std::uint32_t>(now));
    if (ahead <= 0) return;
    clock_.sleep(slot_, now + static_cast<std::uint64_t>(ahead));
  }

  // A deadline of now is due at once: the clock wakes this sleeper again as soon as the running
  // task asks for time to move, that is once the device is idle or computing.
  void letDeviceCatchUp() override { clock_.sleep(slot_, clock_.now()); }

 private:
  VirtualClock& clock_;
  VirtualClock::Slot& slot_;
};

std::uint32_t VirtualClock::milliseconds() const { return static_cast<std::uint32_t>(now_.load()); }

std::unique_ptr<Sleeper> VirtualClock::createSleeper(WakeOrder order) {
  for (Slot& slot : slots_) {
    bool expected = false;
    if (slot.inUse.compare_exchange_strong(expected, true)) {
      slot.order = order;
      slot.deadline.store(kNotSleeping);
      awake_.fetch_add(1);
      return std::make_unique<VirtualSleeper>(*this, slot);
    }
  }
  std::fprintf(stderr, "r50emu: more than %zu threads wait on the virtual clock\n", kMaxSleepers);
  std::abort();
}

void VirtualClock::release(Slot& slot) {
  // A sleeper is destroyed by its own thread, which is awake.
  slot.deadline.store(kNotSleeping);
  slot.inUse.store(false);
  awake_.fetch_sub(1);
  futexWakeAll(awake_);
}

void VirtualClock::sleep(Slot& slot, std::uint64_t deadline) {
  const std::uint32_t wakes = slot.wakeCount.load();
  // Publish the deadline before counting this sleeper as resting, so that whoever sees it rest
  // also sees when it wants to wake.
  slot.deadline.store(deadline);
  awake_.fetch_sub(1);
  futexWakeAll(awake_);
  while (slot.wakeCount.load() == wakes) futexWait(slot.wakeCount, wakes);
}

bool VirtualClock::wakeFirstDueSleeper() {
  const std::uint64_t now = now_.load();
  Slot* first = nullptr;
  for (Slot& slot : slots_) {
    if (slot.deadline.load() > now) continue;
    if (first == nullptr || slot.order < first->order) first = &slot;
  }
  if (first == nullptr) return false;
  std::uint64_t deadline = first->deadline.load();
  if (!first->deadline.compare_exchange_strong(deadline, kNotSleeping)) return false;
  // Count it awake before waking it, so time cannot move on before it has acted.
  awake_.fetch_add(1);
  first->wakeCount.fetch_add(1);
  futexWakeAll(first->wakeCount);
  return true;
}

void VirtualClock::waitUntilSleepersRest() {
  for (;;) {
    const std::uint32_t awake = awake_.load();
    if (awake == 0) return;
    futexWait(awake_, awake);
  }
}

std::uint64_t VirtualClock::earliestDeadline() const {
  std::uint64_t earliest = kNotSleeping;
  for (const Slot& slot : slots_) {
    const std::uint64_t deadline = slot.deadline.load();
    if (deadline < earliest) earliest = deadline;
  }
  return earliest;
}

// Only the running task advances time, so there is never more than one advancing thread at work;
// a task stopped inside here by an interrupt picks up where it was once it runs again. Only the
// time this call itself moved counts against `ms`.
void VirtualClock::advanceBy(std::uint64_t ms) {
  std::uint64_t remaining = ms;
  for (;;) {
    const bool woke = wakeFirstDueSleeper();
    waitUntilSleepersRest();
    if (woke) continue;
    if (remaining == 0) return;
    const std::uint64_t now = now_.load();
    std::uint64_t next = now + remaining;
    const std::uint64_t earliest = earliestDeadline();
    if (earliest < next) next = earliest;
    now_.store(next);
    remaining -= next - now;
  }
}

}  // namespace r50::platform

/*
 * Keeps one one-shot timer id per kind and one periodic tick id, drawing ids from a wrapping
 * counter and passing starts, cancels and expiry checks on to the TimerPort set by attach. With no
 * port, nothing starts and the expiry checks return false. expired maps an expiry's tag back to
 * its kind.
 */
#include "servers/GroupManagerTimers.h"

#include "servers/TimerPort.h"

namespace r50 {

void GroupManagerTimers::attach(TimerPort* port, QueueId owner) {
  port_ = port;
  owner_ = owner;
}

std::uint16_t GroupManagerTimers::nextId() {
  const std::uint16_t id = nextId_;
  nextId_ = static_cast<std::uint16_t>(nextId_ + 1);
  // The counter skips kNone, so no timer gets the "forgotten" id: after handing out 0xFFFE it
  // wraps to 0.
  if (nextId_ == kNone) nextId_ = 0;
  return id;
}

void GroupManagerTimers::start(Kind kind, std::uint32_t ms) {
  // Cancelling first stops an earlier timer of this kind from expiring as this one.
  cancel(kind);
  if (port_ == nullptr) return;
  const std::uint16_t id = nextId();
  // The id is kept only if the port accepted the timer; otherwise the kind stays not running.
  if (port_->startOneShot(ms, id, owner_)) ids_[static_cast<std::size_t>(kind)] = id;
}

void GroupManagerTimers::cancel(Kind kind) {
  std::uint16_t& id = ids_[static_cast<std::size_t>(kind)];
  if (id == kNone) return;
  if (port_ != nullptr) port_->cancel(id, owner_);
  id = kNone;
}

void GroupManagerTimers::startTick(std::uint32_t periodMs) {
  if (port_ == nullptr) return;
  if (tickId_ != kNone) port_->cancel(tickId_, owner_);
  tickId_ = nextId();
  port_->startPeriodic(periodMs, tickId_, owner_);
}

void GroupManagerTimers::stopAll() {
  if (port_ != nullptr) port_->stopAllTimers();
  ids_.fill(kNone);
  tickId_ = kNone;
}

bool GroupManagerTimers::oneShotExpiry(const Message& message, std::uint16_t& tag) const {
  return port_ != nullptr && port_->oneShotExpiry(message, tag);
}

bool GroupManagerTimers::tickExpiry(const Message& message) const {
  return port_ != nullptr && port_->periodicExpiry(message);
}

bool GroupManagerTimers::expired(std::uint16_t tag, Kind& kind) {
  if (tag == kNone) return false;
  for (int k = 0; k < kKinds; ++k) {
    std::uint16_t& id = ids_[static_cast<std::size_t>(k)];
    if (id != tag) continue;
    // Forgotten on its first match, so a repeated expiry with the same tag returns false.
    id = kNone;
    kind = static_cast<Kind>(k);
    return true;
  }
  return false;
}

}  // namespace r50

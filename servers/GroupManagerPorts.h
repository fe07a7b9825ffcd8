#pragma once

#include <cstdint>

#include "kernel/Message.h"
#include "kernel/QueueId.h"
#include "servers/AudioPort.h"
#include "servers/WindowIdentity.h"

namespace r50 {

// The servers the group manager works with, as it sees them. The unit's wiring hands it one
// object of each; a link left out is a server the unit does not have (yet), and the manager
// then does without it.

// The event generator's timers (20 ms resolution). A one-shot timer's expiry reaches the owner
// as a message that oneShotExpiry() recognises; a periodic timer's as one that periodicExpiry()
// recognises.
class ManagerTimers {
 public:
  virtual ~ManagerTimers() = default;
  // False when the timer table is full: that timer never fires.
  virtual bool startOneShot(std::uint32_t ms, std::uint16_t tag, QueueId owner) = 0;
  virtual bool startPeriodic(std::uint32_t ms, std::uint16_t tag, QueueId owner) = 0;
  virtual bool cancel(std::uint16_t tag, QueueId owner) = 0;
  // Every timer of the unit stops (the power-off sequence).
  virtual void stopAllTimers() = 0;
  // Whether `message` is a one-shot expiry, and its tag.
  virtual bool oneShotExpiry(const Message& message, std::uint16_t& tag) const = 0;
  virtual bool periodicExpiry(const Message& message) const = 0;
  // The battery-low flag the event generator keeps.
  virtual bool batteryLow() = 0;
};

// The tone synthesiser, for the key click and the refusal. A key sound never interrupts a sound
// that plays (an alarm): it is dropped instead.
class KeySoundPlayer {
 public:
  virtual ~KeySoundPlayer() = default;
  virtual void playUnlessPlaying(const ToneStep* steps, int count) = 0;
};

// The window table's side of the interface start-up: it hears which servers are present (and
// posts StartInterface once the store, the graphics and the manager are), and restores the
// default page configuration.
class InterfaceStartup {
 public:
  virtual ~InterfaceStartup() = default;
  virtual void providerPresent(std::uint32_t component) = 0;
  virtual void writeDefaultConfiguration(bool rebuild) = 0;
};

// The menu server, once it is present.
class ManagerMenus {
 public:
  virtual ~ManagerMenus() = default;
  virtual void closeMenus() = 0;
  // The page menu's extra items: the selected page adds its own, the manager adds Customize.
  virtual void clearExtraItems() = 0;
  virtual void addExtraItem(const WindowIdentity& item, std::uint16_t tag) = 0;
};

// The mode server: it builds its catalogue of modes and pages from the stored configuration.
class ManagerModes {
 public:
  virtual ~ManagerModes() = default;
  virtual void loadModes() = 0;
};

}  // namespace r50

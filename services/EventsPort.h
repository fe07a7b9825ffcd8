#pragma once

#include <array>
#include <cstdint>

#include "foundation/SharedHandle.h"
#include "sonar/SonarMessages.h"
#include "storage/UpdateStatus.h"

namespace r50 {

class EventSubscriber;

// The latest measurements as the event generator keeps them, read together under its lock.
struct SensorReadings {
  // As the sonar reported it, and with the keel offset applied.
  SensorValue primaryDepth;
  SensorValue adjustedDepth;
  SensorValue adjustedSecondaryDepth;
  // Water temperature first.
  std::array<SensorValue, 3> triple{};
  SensorValue calibratedSpeed;
  double tripDistance = 0.0;
  // Hundredths of a volt.
  std::int32_t voltage = 0;
  // The blink phase's on half.
  bool blinkOn = false;
};

// The event generator as a screen uses it: the event bus, the one-shot timer that reaches the
// windows as event 0 (EventOwnTimer), and the latest measurements with the blink phase.
class EventsPort {
 public:
  virtual ~EventsPort() = default;
  // The window is notified of the events it wants until it unsubscribes.
  virtual bool subscribe(EventSubscriber& window) = 0;
  virtual bool unsubscribe(EventSubscriber& window) = 0;
  // When the timer of `tag` runs out, event 0 fires to the windows that want it.
  virtual void startWindowTimer(std::uint32_t ms, std::uint16_t tag) = 0;
  virtual void cancelWindowTimer(std::uint16_t tag) = 0;
  virtual SensorReadings readings() = 0;
  // The newest ping's column, or empty.
  virtual SharedHandle<ColumnDataMessage> latestColumn() = 0;
  // Lets go of the records the event generator keeps (the newest column), so that a software
  // update finds the memory free.
  virtual void releaseKeptRecords() = 0;
  // How the loading of new unit software stands (the data link's receiver keeps it).
  virtual UpdateStatus updateStatus() = 0;
};

}  // namespace r50

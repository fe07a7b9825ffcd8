#pragma once

#include <cstdint>

#include "foundation/String.h"

namespace r50 {

// The alarm the pop-up shows: the head of the alarm list.
struct AlarmShown {
  std::uint32_t id = 0;
  std::uint16_t sequence = 0;
  String text;
};

// The Alarms server as the alarm pop-up uses it.
class AlarmsPort {
 public:
  virtual ~AlarmsPort() = default;
  // The head alarm; false when no alarm is active.
  virtual bool head(AlarmShown& out) = 0;
  // The pop-up was closed by the user (or could not lay its text out): ends the alarm it showed.
  virtual void dismiss(std::uint16_t sequence) = 0;
};

}  // namespace r50

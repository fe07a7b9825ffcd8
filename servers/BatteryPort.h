#pragma once

namespace r50 {

// The battery watch as the screen's composition reads it: while the battery runs low, the
// group manager writes "LOW BATT" over every screen it presents. The event generator keeps the
// flag.
class BatteryPort {
 public:
  virtual ~BatteryPort() = default;
  virtual bool batteryLow() = 0;
};

}  // namespace r50

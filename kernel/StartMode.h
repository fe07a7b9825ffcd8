#pragma once

#include <cstdint>

namespace r50 {

// How the device starts: normally, or in one of the factory test modes that the words TEST (1),
// LCDTEST (2) and TUNINGTEST (3) on the command line select. A test mode silences the alarms.
struct StartMode {
  std::uint8_t testMode = 0;
  bool alarmsEnabled = true;
};

}  // namespace r50

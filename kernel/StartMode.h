#pragma once

#include <cstdint>

namespace r50 {

// How the device starts: normally, or in one of the factory test modes that the words TEST,
// LCDTEST and TUNINGTEST on the command line select. A test mode silences the alarms.
struct StartMode {
  // The values of testMode.
  static constexpr std::uint8_t Normal = 0;
  static constexpr std::uint8_t FactoryTest = 1;  // TEST
  static constexpr std::uint8_t LcdTest = 2;      // LCDTEST
  static constexpr std::uint8_t TuningTest = 3;   // TUNINGTEST

  std::uint8_t testMode = Normal;
  bool alarmsEnabled = true;
};

}  // namespace r50

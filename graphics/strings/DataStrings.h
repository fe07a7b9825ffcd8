#pragma once

// The texts of the data items, their units and the overlay sizes (DataStrings.cpp): the names
// the data boxes and the overlay list show, the short names written after an overlay value, and
// the unit names by the choices of the units record.

#include <array>

#include "graphics/LocalizedText.h"

namespace r50::strings {

// Item names (the depth item's name is kDepth of LanguageStrings.h).
extern const LocalizedText kWaterSpeed;
extern const LocalizedText kWaterTemperature;
extern const LocalizedText kTemperature2;
extern const LocalizedText kTemperature3;
extern const LocalizedText kWaterDistance;
extern const LocalizedText kVoltage;

// Short names written after an overlay value.
extern const LocalizedText kWaterSpeedShort;
extern const LocalizedText kTemperature2Short;
extern const LocalizedText kTemperature3Short;
extern const LocalizedText kWaterDistanceShort;

// Units by the speed and distance choice (statute, nautical, metric).
extern const std::array<LocalizedText, 3> kDistanceUnits;
extern const std::array<LocalizedText, 3> kSmallDistanceUnits;
extern const std::array<LocalizedText, 3> kSpeedUnits;
// Units by the temperature choice (Fahrenheit, Celsius), as the data boxes show them.
extern const std::array<LocalizedText, 2> kTemperatureUnits;
extern const LocalizedText kVolts;

// The overlay sizes: Small, Medium, Large.
extern const std::array<LocalizedText, 3> kDataSizes;

}  // namespace r50::strings

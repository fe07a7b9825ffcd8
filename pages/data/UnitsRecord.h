#pragma once

#include <cstdint>

#include "storage/SettingsRecords.h"

namespace r50 {

class DataStorage;

// SettingsRecord::Units, slot 0: the units the user chose, six u16 followed by ten reserved u16
// of 0. Every page that shows a measured value takes its units from here.
struct UnitsRecord {
  static constexpr int kRecord = SettingsRecord::Units;
  static constexpr int kBytes = 32;

  // 0 statute, 1 nautical, 2 metric: speeds and distances.
  std::uint16_t speedDistance = 0;
  // Two further choices that no page shows or changes; kept as they are.
  std::uint16_t second = 0;
  std::uint16_t third = 0;
  // 0 Fahrenheit, 1 Celsius.
  std::uint16_t temperature = 0;
  // 0 feet, 1 fathoms, 2 metres.
  std::uint16_t depth = 0;
  // A further value that no page changes; 1 in the default record.
  std::uint16_t sixth = 1;

  bool fahrenheit() const { return temperature == 0; }
  // Display units per foot of the depth choice: 1, 1/6 or 0.3048.
  float depthFactor() const;
  friend bool operator==(const UnitsRecord&, const UnitsRecord&) = default;
};

// The stored units, each choice clamped to its range (a damaged 7 shows as metric, not as
// garbage). A record that is missing or too short to read is replaced by the default (all 0 but
// the sixth value, 1), which is stored at once.
UnitsRecord readUnitsRecord(DataStorage& store);
void storeUnitsRecord(DataStorage& store, const UnitsRecord& units);

}  // namespace r50

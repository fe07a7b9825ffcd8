#pragma once

#include <array>
#include <cstdint>

#include "sonar/SonarSettings.h"

namespace r50 {

// The displayed depth ranges the automatic range chooses from, one row per depth unit (0 feet,
// 1 fathoms, 2 metres), and the rule that keeps the bottom between 0.4 and 0.95 of the range.
class AutoRangeTable {
 public:
  static constexpr int kEntries = 18;
  static constexpr int kUnits = 3;
  // The engine range for a displayed range: bottom = displayed x this factor.
  static constexpr float kEngineFactor = 1.1552347f;
  // The displayed range for an engine range: displayed = (bottom - top) x this factor x unit.
  static constexpr float kDisplayFactor = 0.865625f;
  static constexpr float kLowFraction = 0.4f;
  static constexpr float kHighFraction = 0.95f;

  static const std::array<std::array<std::int16_t, kEntries>, kUnits> kBottoms;

  // The usable count: 17, lowered while the feet entry at the count is above 1000 feet (so 12).
  AutoRangeTable();
  int count() const { return count_; }

  // Display units per foot of a depth unit; a unit the table does not know counts as feet.
  static float unitFactor(int depthUnit);

  // The displayed bottom that holds `depth` (display units) between 0.4 and 0.95 of it, starting
  // from the entry at or above `bottom`.
  std::int16_t choose(int depthUnit, float bottom, float depth) const;

  // The automatic range for a reported depth (feet, without the keel offset): the range record
  // to write, or false when the range stays as it is. A range top other than 0 is always set to
  // 0, and the record written.
  bool adjust(const RangeRecord& current, int depthUnit, float depthFeet, RangeRecord& out) const;

 private:
  int count_ = 17;
};

}  // namespace r50

#include "services/AutoRangeTable.h"

#include <cmath>

namespace r50 {

const std::array<std::array<std::int16_t, AutoRangeTable::kEntries>, AutoRangeTable::kUnits> AutoRangeTable::kBottoms = {{
    {5, 10, 20, 30, 40, 60, 100, 150, 200, 300, 500, 800, 1000, 1500, 2000, 4000, 8000, 10000},
    {1, 2, 4, 8, 10, 15, 20, 30, 40, 60, 80, 100, 150, 200, 300, 500, 1000, 1500},
    {2, 5, 10, 12, 15, 20, 30, 40, 60, 100, 150, 200, 300, 500, 800, 1000, 2000, 3000},
}};

AutoRangeTable::AutoRangeTable() {
  while (count_ > 0 && kBottoms[0][static_cast<std::size_t>(count_)] > 1000) --count_;
}

float AutoRangeTable::unitFactor(int depthUnit) {
  switch (depthUnit) {
    case 1:
      return 1.0f / 6.0f;
    case 2:
      return 0.3048f;
    default:
      return 1.0f;
  }
}

std::int16_t AutoRangeTable::choose(int depthUnit, float bottom, float depth) const {
  const auto& row = kBottoms[static_cast<std::size_t>(depthUnit >= 0 && depthUnit < kUnits ? depthUnit : 0)];
  auto entry = [&row](int i) { return static_cast<float>(row[static_cast<std::size_t>(i)]); };
  int i = 0;
  while (i < count_ && entry(i) < bottom) ++i;
  // Step down while the depth is in the upper part's shadow, up while it does not fit; at most
  // one step each way per pass, until a pass changes nothing (the steps never turn back, so
  // the table's length bounds the passes).
  for (int pass = 0; pass <= kEntries; ++pass) {
    const int before = i;
    if (kLowFraction * entry(i) > depth && i >= 1) --i;
    if (kHighFraction * entry(i) < depth && i < count_) ++i;
    if (i == before) break;
  }
  return row[static_cast<std::size_t>(i)];
}

bool AutoRangeTable::adjust(const RangeRecord& current, int depthUnit, float depthFeet, RangeRecord& out) const {
  const float f = unitFactor(depthUnit);
  RangeRecord range = current;
  bool forced = false;
  if (range.rangeTop != 0.0f) {
    range.rangeTop = 0.0f;
    forced = true;
  }
  const float bottom = (current.rangeBottom - current.rangeTop) * kDisplayFactor * f;
  const float depth = depthFeet * f;
  if (!forced && kLowFraction * bottom <= depth && depth <= kHighFraction * bottom) return false;
  const std::int16_t chosen = choose(depthUnit, bottom, depth);
  if (!forced && std::fabs(static_cast<float>(chosen) - bottom) <= 0.001f) return false;
  range.rangeBottom = static_cast<float>(chosen) * kEngineFactor / f;
  out = range;
  return true;
}

}  // namespace r50

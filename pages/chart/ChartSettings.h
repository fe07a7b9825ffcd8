#pragma once

#include <array>
#include <cstdint>

namespace r50 {
class DataStorage;
}

namespace r50::chart {

// Settings record 14, slot 0: how the chart pages zoom. The offsets are the first zoomed row of
// each zoom step's window (in rows of that step), one per step.
struct ZoomState {
  static constexpr int kRecord = 14;
  static constexpr int kSteps = 4;
  static constexpr std::int16_t kMaxStep = 2;
  std::int16_t step = 0;
  std::uint8_t cursorShown = 0;
  std::int16_t cursorRow = 0;
  std::array<std::int16_t, kSteps> offsets{};
  friend bool operator==(const ZoomState&, const ZoomState&) = default;
};

// Settings record 15, one slot per chart page (window id - 1000): the size of the digital depth
// (0 off .. 3 large) and nine flags, bit 0 first: water speed, water distance, water temperature,
// temperature 2, temperature 3, zoom bar, zone alarm bar, (7), zone alarm adjusting (8).
struct ChartDataOptions {
  static constexpr int kRecord = 15;
  static constexpr std::uint32_t kFlagMask = 0x1FF;
  static constexpr std::uint32_t kZoomBar = 1u << 5;
  static constexpr std::uint32_t kZoneBar = 1u << 6;
  static constexpr std::uint32_t kZoneAdjust = 1u << 8;
  std::uint32_t depthSize = 3;
  std::uint32_t flags = (1u << 2) | (1u << 5) | (1u << 7);
  bool has(std::uint32_t flag) const { return (flags & flag) != 0; }
  friend bool operator==(const ChartDataOptions&, const ChartDataOptions&) = default;
};

// Read from and written to the settings store handed in. Every field read is clamped to its range
// (the offsets to 0 and more: their upper limit depends on the view height); a record that is
// missing or short gives the defaults.
ZoomState readZoomState(DataStorage& store);
void storeZoomState(DataStorage& store, const ZoomState& state);
ChartDataOptions readChartDataOptions(DataStorage& store, int slot);
void storeChartDataOptions(DataStorage& store, int slot, const ChartDataOptions& options);

// The keel offset of SettingsRecord::Offsets (feet) and the depth unit factor of the units record
// (display units per foot).
float readKeelOffset(DataStorage& store);
float readDepthUnitFactor(DataStorage& store);
// The zone alarm's upper and lower depths (feet) of SettingsRecord::AlarmSettings; 20 and 40 when
// the record is missing or its depths are not usable.
struct ZoneDepths {
  float upper = 20.0f;
  float lower = 40.0f;
};
ZoneDepths readZoneDepths(DataStorage& store);

// The units record's depth choice (0 feet, 1 fathoms, 2 metres) and whether temperatures are
// shown in Fahrenheit (readUnitsRecord of pages/data/UnitsRecord.h).
int readDepthUnit(DataStorage& store);
bool readFahrenheit(DataStorage& store);

}  // namespace r50::chart

/*
 * Reads and writes the chart pages' settings records as little-endian byte layouts in the settings
 * store. readBytes copies at most the layout's length, and each reader returns a
 * default-constructed struct unless it got exactly that many bytes. Otherwise fields are decoded
 * with u16At, i16At and u32At, and then clamped or checked. The writers build the same layout with
 * putU16 and putU32 and store the whole buffer in one call. Floats travel as the 32-bit pattern of
 * a little-endian word, copied with memcpy.
 */
#include "pages/chart/ChartSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/SharedArray.h"
#include "pages/data/UnitsRecord.h"
#include "storage/DataStorage.h"
#include "storage/SettingsRecords.h"

namespace r50::chart {

namespace {

// The zoom layout is step (2 bytes), cursorShown (1), cursorRow (2), then 2 bytes for each of the
// four steps' offsets: 5 + 4 × 2 = 13.
constexpr std::size_t kZoomBytes = 13;
// The option layout is depthSize and then flags, 4 bytes each.
constexpr std::size_t kOptionBytes = 8;

// The record's bytes; fewer than asked for when it is missing or short.
std::size_t readBytes(DataStorage& store, int record, int slot, std::uint8_t* out, std::size_t length) {
  SharedArray<std::uint8_t> bytes;
  // A failed read or no array gives 0, so every caller's size check falls back to its defaults.
  if (store.read(record, slot, bytes) != StorageOk || !bytes) return 0;
  // A longer record is cut to the asked length; a shorter one returns its own size, which the
  // callers then reject.
  const std::size_t n = std::min(length, bytes.size());
  std::memcpy(out, bytes.data(), n);
  return n;
}

// p[0] is the low byte, so {0x34, 0x12} gives 0x1234.
std::uint16_t u16At(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// The cast keeps the bit pattern, so 0xFFFF reads as -1, which the floors in readZoomState then
// raise to 0.
std::int16_t i16At(const std::uint8_t* p) { return static_cast<std::int16_t>(u16At(p)); }
std::uint32_t u32At(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void putU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void putU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

ZoomState readZoomState(DataStorage& store) {
  std::uint8_t bytes[kZoomBytes];
  ZoomState state;
  if (readBytes(store, ZoomState::kRecord, 0, bytes, sizeof bytes) != sizeof bytes) return state;
  // A step outside 0..kMaxStep is pulled back into it: a stored 5 becomes 2, and -1 becomes 0.
  state.step = std::clamp<std::int16_t>(i16At(bytes), 0, ZoomState::kMaxStep);
  // Any nonzero byte is normalised to 1.
  state.cursorShown = bytes[2] != 0 ? 1 : 0;
  state.cursorRow = std::max<std::int16_t>(i16At(bytes + 3), 0);
  for (int s = 0; s < ZoomState::kSteps; ++s) {
    state.offsets[static_cast<std::size_t>(s)] = std::max<std::int16_t>(i16At(bytes + 5 + 2 * s), 0);
  }
  return state;
}

void storeZoomState(DataStorage& store, const ZoomState& state) {
  std::uint8_t bytes[kZoomBytes];
  // A negative value keeps its bit pattern through the uint16 cast, so i16At reads it back
  // unchanged.
  putU16(bytes, static_cast<std::uint16_t>(state.step));
  bytes[2] = state.cursorShown;
  putU16(bytes + 3, static_cast<std::uint16_t>(state.cursorRow));
  for (int s = 0; s < ZoomState::kSteps; ++s) {
    putU16(bytes + 5 + 2 * s, static_cast<std::uint16_t>(state.offsets[static_cast<std::size_t>(s)]));
  }
  store.store(ZoomState::kRecord, 0, bytes, sizeof bytes);
}

ChartDataOptions readChartDataOptions(DataStorage& store, int slot) {
  std::uint8_t bytes[kOptionBytes];
  ChartDataOptions options;
  if (readBytes(store, ChartDataOptions::kRecord, slot, bytes, sizeof bytes) != sizeof bytes) return options;
  // A larger stored size is capped at 3.
  options.depthSize = std::min<std::uint32_t>(u32At(bytes), 3);
  // Bits above the nine flags are dropped.
  options.flags = u32At(bytes + 4) & ChartDataOptions::kFlagMask;
  return options;
}

void storeChartDataOptions(DataStorage& store, int slot, const ChartDataOptions& options) {
  std::uint8_t bytes[kOptionBytes];
  putU32(bytes, options.depthSize);
  putU32(bytes + 4, options.flags);
  store.store(ChartDataOptions::kRecord, slot, bytes, sizeof bytes);
}

float readKeelOffset(DataStorage& store) {
  std::uint8_t bytes[4];
  if (readBytes(store, SettingsRecord::Offsets, 0, bytes, sizeof bytes) != sizeof bytes) return 0.0f;
  float keel = 0.0f;
  const std::uint32_t raw = u32At(bytes);
  // The four bytes become the float's bit pattern. memcpy does this without breaking aliasing
  // rules.
  std::memcpy(&keel, &raw, sizeof keel);
  // An offset from a damaged record is no offset at all.
  return std::isfinite(keel) && std::fabs(keel) < 100.0f ? keel : 0.0f;
}

ZoneDepths readZoneDepths(DataStorage& store) {
  // A flags byte, then the shallow, deep, zone upper and zone lower depths.
  std::uint8_t bytes[17];
  ZoneDepths zone;
  if (readBytes(store, SettingsRecord::AlarmSettings, 0, bytes, sizeof bytes) != sizeof bytes) return zone;
  float upper = 0.0f;
  float lower = 0.0f;
  // The zone depths start after the flags byte and the two 4-byte depths: 1 + 4 + 4 = 9, and 9 + 4
  // = 13.
  const std::uint32_t rawUpper = u32At(bytes + 9);
  const std::uint32_t rawLower = u32At(bytes + 13);
  std::memcpy(&upper, &rawUpper, sizeof upper);
  std::memcpy(&lower, &rawLower, sizeof lower);
  // Both depths are replaced together or not at all. An upper of 30 with a lower of 25 keeps the
  // defaults of 20 and 40.
  if (std::isfinite(upper) && std::isfinite(lower) && upper >= 0.0f && lower >= upper) {
    zone.upper = upper;
    zone.lower = lower;
  }
  return zone;
}

// Each of these three reads fetches the units record anew.
int readDepthUnit(DataStorage& store) { return readUnitsRecord(store).depth; }

bool readFahrenheit(DataStorage& store) { return readUnitsRecord(store).fahrenheit(); }

float readDepthUnitFactor(DataStorage& store) { return readUnitsRecord(store).depthFactor(); }

}  // namespace r50::chart

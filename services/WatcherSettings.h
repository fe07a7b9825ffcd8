#pragma once

#include <cstddef>
#include <cstdint>

#include "storage/SettingsRecords.h"

namespace r50 {

// The settings records of the event generator's sonar watchers, and their stored forms
// (little-endian, no padding). Depths are feet. The alarm settings and the offsets, which the
// chart pages read too, and the demo mode records, which the settings store knows too, are
// numbered in storage/SettingsRecords.h.
enum WatcherRecordId : int {
  AlarmSettingsRecord = SettingsRecord::AlarmSettings,
  OffsetSettingsRecord = SettingsRecord::Offsets,
  TripDistanceRecord = 13,
};

// Record 9. Stored as one flags byte (bit 0 shallow, bit 1 deep, bit 2 zone, bit 3 fish) and the
// four depths in field order.
struct AlarmSettings {
  static constexpr std::size_t kStoredBytes = 17;
  std::uint8_t shallowEnabled = 0;
  float shallowDepth = 1.0f;
  std::uint8_t deepEnabled = 0;
  float deepDepth = 100.0f;
  std::uint8_t zoneEnabled = 0;
  float zoneUpper = 20.0f;
  float zoneLower = 40.0f;
  std::uint8_t fishEnabled = 0;
  friend bool operator==(const AlarmSettings&, const AlarmSettings&) = default;
};

// Record 10: the keel offset (feet, added to every reported depth) and the speed calibration in
// percent. Stored as the f32 and then the i16.
struct OffsetSettings {
  static constexpr std::size_t kStoredBytes = 6;
  float keelOffset = 0.0f;
  std::int16_t speedCalibration = 0;
  friend bool operator==(const OffsetSettings&, const OffsetSettings&) = default;
};

// SettingsRecord::DemoKept: a value pair kept with the demo mode (it survives the clearing of a demo unit's
// settings); nothing in the unit applies it.
struct DemoExtra {
  static constexpr std::size_t kStoredBytes = 12;
  double value = 0.0;
  std::uint32_t word = 0;
};

void encode(const AlarmSettings& value, std::uint8_t* out);
void encode(const OffsetSettings& value, std::uint8_t* out);
// False (and `value` untouched) when fewer bytes than the stored form are given.
bool decode(const std::uint8_t* in, std::size_t length, AlarmSettings& value);
bool decode(const std::uint8_t* in, std::size_t length, OffsetSettings& value);

// Reads of the settings store that fall back to the default and write it when the record is
// missing or short. Each takes only the store's own lock.
AlarmSettings readAlarmSettings();
OffsetSettings readOffsetSettings();
double readTripDistance();
std::uint8_t readDemoMode();
DemoExtra readDemoExtra();
void storeAlarmSettings(const AlarmSettings& value);
void storeOffsetSettings(const OffsetSettings& value);
void storeTripDistance(double distance);
void storeDemoMode(std::uint8_t on);
// The depth unit of the units record (0 feet, 1 fathoms, 2 metres); feet when the record is
// missing, short or holds a unit it does not know. Read only: the units setup owns the record.
int readDepthUnit();

}  // namespace r50

/*
 * Encodes the watcher settings into fixed little-endian byte layouts and moves them in and out of
 * slot 0 of their settings records. Floats go through their bit patterns, copied with memcpy, and
 * bytes are assembled by shifting, so the layout does not depend on the host's byte order. Each
 * read goes through readRecord and then decode or getF64. When that fails, the alarm, offset, trip
 * distance and demo mode reads store the default, so the record exists afterwards.
 */
#include "services/WatcherSettings.h"

#include <cstring>

#include "foundation/SharedArray.h"
#include "storage/DataStorage.h"
#include "storage/SettingsRecords.h"

namespace r50 {

namespace {

void putF32(std::uint8_t* out, float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  // Byte 0 gets the lowest eight bits of the pattern and byte 3 the highest.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

float getF32(const std::uint8_t* in) {
  std::uint32_t bits = 0;
  // Starts from the last byte so that the first byte ends up lowest, mirroring putF32.
  for (int i = 3; i >= 0; --i) bits = (bits << 8) | in[i];
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void putF64(std::uint8_t* out, double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

double getF64(const std::uint8_t* in) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | in[i];
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The record's slot 0 into `out` when it holds at least `length` bytes.
bool readRecord(int record, std::uint8_t* out, std::size_t length) {
  SharedArray<std::uint8_t> bytes;
  // A record longer than length is accepted and only its first length bytes are copied; on any
  // failure, out is left untouched.
  if (dataStorage().read(record, 0, bytes) != StorageOk || !bytes || bytes.size() < length) return false;
  std::memcpy(out, bytes.data(), length);
  return true;
}

void storeRecord(int record, const std::uint8_t* bytes, std::size_t length) {
  dataStorage().store(record, 0, bytes, length);
}

}  // namespace

void encode(const AlarmSettings& value, std::uint8_t* out) {
  // One bit per switch, with any non-zero value counting as on: shallow and fish enabled give 1 |
  // 8 = 9.
  out[0] = static_cast<std::uint8_t>((value.shallowEnabled != 0 ? 1 : 0) | (value.deepEnabled != 0 ? 2 : 0) |
                                     (value.zoneEnabled != 0 ? 4 : 0) | (value.fishEnabled != 0 ? 8 : 0));
  putF32(out + 1, value.shallowDepth);
  putF32(out + 5, value.deepDepth);
  putF32(out + 9, value.zoneUpper);
  putF32(out + 13, value.zoneLower);
}

bool decode(const std::uint8_t* in, std::size_t length, AlarmSettings& value) {
  if (in == nullptr || length < AlarmSettings::kStoredBytes) return false;
  value.shallowEnabled = in[0] & 1;
  value.deepEnabled = (in[0] >> 1) & 1;
  value.zoneEnabled = (in[0] >> 2) & 1;
  value.fishEnabled = (in[0] >> 3) & 1;
  value.shallowDepth = getF32(in + 1);
  value.deepDepth = getF32(in + 5);
  value.zoneUpper = getF32(in + 9);
  value.zoneLower = getF32(in + 13);
  return true;
}

void encode(const OffsetSettings& value, std::uint8_t* out) {
  putF32(out, value.keelOffset);
  // A calibration of -5 is stored as FB FF, and decode's i16 cast restores -5.
  const auto calibration = static_cast<std::uint16_t>(value.speedCalibration);
  out[4] = static_cast<std::uint8_t>(calibration);
  out[5] = static_cast<std::uint8_t>(calibration >> 8);
}

bool decode(const std::uint8_t* in, std::size_t length, OffsetSettings& value) {
  if (in == nullptr || length < OffsetSettings::kStoredBytes) return false;
  value.keelOffset = getF32(in);
  value.speedCalibration = static_cast<std::int16_t>(in[4] | in[5] << 8);
  return true;
}

AlarmSettings readAlarmSettings() {
  std::uint8_t bytes[AlarmSettings::kStoredBytes];
  AlarmSettings value;
  if (readRecord(AlarmSettingsRecord, bytes, sizeof bytes) && decode(bytes, sizeof bytes, value)) return value;
  // Writing the default back means the next read finds a valid record.
  storeAlarmSettings(value);
  return value;
}

OffsetSettings readOffsetSettings() {
  std::uint8_t bytes[OffsetSettings::kStoredBytes];
  OffsetSettings value;
  if (readRecord(OffsetSettingsRecord, bytes, sizeof bytes) && decode(bytes, sizeof bytes, value)) return value;
  storeOffsetSettings(value);
  return value;
}

double readTripDistance() {
  std::uint8_t bytes[8];
  // Trip distance has no decode step; any eight or more stored bytes are taken as the f64.
  if (readRecord(TripDistanceRecord, bytes, sizeof bytes)) return getF64(bytes);
  storeTripDistance(0.0);
  return 0.0;
}

std::uint8_t readDemoMode() {
  std::uint8_t on = 0;
  if (readRecord(SettingsRecord::DemoMode, &on, 1)) return on;
  storeDemoMode(0);
  return 0;
}

DemoExtra readDemoExtra() {
  std::uint8_t bytes[DemoExtra::kStoredBytes];
  DemoExtra value;
  if (readRecord(SettingsRecord::DemoKept, bytes, sizeof bytes)) {
    // Bytes 0..7 hold the f64, and bytes 8..11 form the word, lowest byte first.
    value.value = getF64(bytes);
    value.word = static_cast<std::uint32_t>(bytes[8] | bytes[9] << 8 | bytes[10] << 16) |
                 static_cast<std::uint32_t>(bytes[11]) << 24;
  }
  return value;
}

void storeAlarmSettings(const AlarmSettings& value) {
  std::uint8_t bytes[AlarmSettings::kStoredBytes];
  encode(value, bytes);
  storeRecord(AlarmSettingsRecord, bytes, sizeof bytes);
}

void storeOffsetSettings(const OffsetSettings& value) {
  std::uint8_t bytes[OffsetSettings::kStoredBytes];
  encode(value, bytes);
  storeRecord(OffsetSettingsRecord, bytes, sizeof bytes);
}

void storeTripDistance(double distance) {
  std::uint8_t bytes[8];
  putF64(bytes, distance);
  storeRecord(TripDistanceRecord, bytes, sizeof bytes);
}

void storeDemoMode(std::uint8_t on) { storeRecord(SettingsRecord::DemoMode, &on, 1); }

int readDepthUnit() {
  // Six u16: speed, two others, temperature, depth, one more.
  std::uint8_t bytes[10];
  // Only the first ten bytes are needed: the depth unit is the fifth u16, at bytes 8 and 9.
  if (!readRecord(SettingsRecord::Units, bytes, sizeof bytes)) return 0;
  const int unit = bytes[8] | bytes[9] << 8;
  // Two bytes cannot form a negative value, so only values above 2, such as 3, fall back to feet.
  return unit <= 2 ? unit : 0;
}

}  // namespace r50

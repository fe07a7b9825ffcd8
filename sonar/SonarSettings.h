#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "sonar/SignalConditioner.h"

namespace r50 {

// The settings records of the sonar engine and their stored forms (little-endian, fields in
// order, no padding). Each reader falls back to the record's default when the bytes are missing
// or too short.
enum SonarRecordId : int {
  SonarOptionsRecord = 5,
  ChartOptionsRecord = 6,
  RangeRecordId = 7,
  SimulatorRecordId = 8,
  PaletteRecord = 12,
  DebugOptionsRecord = 16,
  TransducerModeRecord = 70,
  SecondChartOptionsRecord = 71,
  TransducerTypeRecord = 72,
  UserPaletteRecord = 73,
  UserRegionsRecord = 74,
  SavedSensitivityRecord = 77,
};

// Record 5.
struct SonarOptions {
  std::uint8_t automaticChartFeatures = 1;  // 0 in chart manual mode
  std::uint8_t frequencySelect = 0;
  std::uint8_t fishSymbols = 0;  // "Fish Symbols": fish identification
  std::uint8_t fishDepths = 0;   // "Fish Depths"
  friend bool operator==(const SonarOptions&, const SonarOptions&) = default;
};

// Record 7. The engine's range is feet; a displayed range of 100 feet is the engine range
// 0 .. 115.523468.
struct RangeRecord {
  static constexpr float kDefaultBottom = 115.523468f;
  static constexpr float kMaximumBottom = 10000.0f;
  std::uint8_t chartRunning = 1;
  std::uint8_t spare = 0;
  std::uint16_t chartSpeed = 8;  // 0..8
  float rangeTop = 0.0f;
  float rangeBottom = kDefaultBottom;
  std::uint32_t autoDepthRange = 1;
  float pingSpeed = 0.0f;  // -1.0 .. +1.0, stored only
  friend bool operator==(const RangeRecord&, const RangeRecord&) = default;
};

// Record 8: the sonar simulator (demo mode).
struct SimulatorRecord {
  std::uint8_t on = 0;
  std::int32_t chartUsed = -1;  // -1: default
  std::uint8_t simulatePosition = 1;
  friend bool operator==(const SimulatorRecord&, const SimulatorRecord&) = default;
};

// Record 16: six bytes of switches (the engine keeps them as a u32 and a u16).
struct DebugOptions {
  std::array<std::uint8_t, 6> bytes{};
  bool digitalOnly() const { return bytes[0] != 0; }       // filters and colouring suspended
  bool keepWaterColumn() const { return bytes[1] != 0; }   // no water blanking
  bool overrideChartDisc() const { return bytes[3] != 0; }
  bool showParameters() const { return bytes[4] != 0; }
  bool freezeChartDisc() const { return bytes[5] != 0; }
  friend bool operator==(const DebugOptions&, const DebugOptions&) = default;
};

// Record 77.
struct SavedSensitivity {
  std::uint16_t percent = 100;
  std::int16_t bias = 0;
};

// Record 71 keeps the same layout as record 6.
inline constexpr std::size_t kSonarOptionsBytes = 4;
inline constexpr std::size_t kChartOptionsBytes = 12;
inline constexpr std::size_t kRangeRecordBytes = 20;
inline constexpr std::size_t kSimulatorBytes = 6;
inline constexpr std::size_t kDebugOptionsBytes = 6;
inline constexpr std::size_t kSavedSensitivityBytes = 4;

// The stored size of each record kind, for code that handles any of them.
template <class Record>
inline constexpr std::size_t kEncodedBytes = 0;
template <>
inline constexpr std::size_t kEncodedBytes<SonarOptions> = kSonarOptionsBytes;
template <>
inline constexpr std::size_t kEncodedBytes<ChartOptions> = kChartOptionsBytes;
template <>
inline constexpr std::size_t kEncodedBytes<RangeRecord> = kRangeRecordBytes;
template <>
inline constexpr std::size_t kEncodedBytes<SimulatorRecord> = kSimulatorBytes;
template <>
inline constexpr std::size_t kEncodedBytes<SavedSensitivity> = kSavedSensitivityBytes;

void encode(const SonarOptions& value, std::uint8_t* out);
void encode(const ChartOptions& value, std::uint8_t* out);
void encode(const RangeRecord& value, std::uint8_t* out);
void encode(const SimulatorRecord& value, std::uint8_t* out);
void encode(const SavedSensitivity& value, std::uint8_t* out);
// False (and `value` untouched) when fewer bytes than the record's size are given.
bool decode(const std::uint8_t* in, std::size_t length, SonarOptions& value);
bool decode(const std::uint8_t* in, std::size_t length, ChartOptions& value);
bool decode(const std::uint8_t* in, std::size_t length, RangeRecord& value);
bool decode(const std::uint8_t* in, std::size_t length, SimulatorRecord& value);
bool decode(const std::uint8_t* in, std::size_t length, SavedSensitivity& value);

}  // namespace r50

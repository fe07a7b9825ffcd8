#pragma once

#include <cstdint>

namespace r50 {

// The number by which each server (component) is known in the component directory.
enum ComponentId : std::uint32_t {
  ComponentServerId = 1,
  AlarmsId = 2,
  AudioId = 3,
  DataStorageId = 6,
  GraphicsId = 10,
  GroupManagerId = 11,
  KeyServerId = 12,
  ModeServerId = 13,
  MenuServerId = 14,
  SonarId = 20,
  TestsId = 22,
  EventGeneratorId = 25,
};

// The kind every server of the unit registers with.
inline constexpr std::uint8_t kServerKind = 0x80;

}  // namespace r50

#pragma once

#include <cstdint>

namespace r50 {

// The modes of the stored page configuration that the servers name (a mode is a storage group;
// its pages are the group's items).
namespace ModeIds {
// The sonar mode, whose first page a new unit shows, and the two of its pages that the demo mode
// alternates: the full sonar chart and the glowplot.
inline constexpr std::int32_t Sonar = 3;
inline constexpr std::int32_t SonarFullChartPage = 0;
inline constexpr std::int32_t SonarGlowplotPage = 5;
// The factory test sequencer's page, shown at start-up in the factory test start mode.
inline constexpr std::int32_t FactoryTest = 6;
inline constexpr std::int32_t FactoryTestPage = 0;
// The software update screen's page, shown while a data block arrives.
inline constexpr std::int32_t SoftwareUpdate = 7;
inline constexpr std::int32_t SoftwareUpdatePage = 0;
}  // namespace ModeIds

}  // namespace r50

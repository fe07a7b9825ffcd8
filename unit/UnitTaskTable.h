#pragma once

#include <array>
#include <cstdint>

#include "kernel/TaskTable.h"

namespace r50 {

// The unit's own task table: which tasks and servers exist, in the order the start-up task
// creates them, with their priorities and entries. Servers not built yet have stand-ins that
// register as the real ones will.
inline constexpr std::uint16_t kUnitTaskRowCount = 13;
extern const std::array<TaskRow, kUnitTaskRowCount> kUnitTaskTable;

}  // namespace r50

#pragma once

#include <span>
#include <cstdint>

#include "kernel/Task.h"

namespace r50 {

// One row of the unit's task table. Rows with their own thread become tasks; the others are
// hosted servers, whose entry runs inside the start-up task and whose messages it dispatches.
struct TaskRow {
  std::uint8_t priority;
  TaskEntry entry;
  // For a task row: the argument its entry gets. A hosted server's entry gets its registration.
  void* argument;
  bool ownThread;
  std::uint32_t stackSize;
  const char* name;
};

// A task table as the kernel walks it; the unit's own is composed above the servers.
using TaskTableView = std::span<const TaskRow>;

// The start-up task, which is not in the table.
inline constexpr std::uint8_t kInitializationPriority = 250;
inline constexpr std::uint32_t kInitializationStackSize = 10240;

}  // namespace r50

#pragma once

#include <cstdint>
#include <string>

#include "kernel/Initialization.h"

namespace r50::host {

// The first task switches of a run, recorded under the kernel lock without allocating: a
// Kernel::SwitchObserver whose context is the trace.
struct StartupTrace {
  static constexpr int kCapacity = 16;
  const char* names[kCapacity] = {};
  int count = 0;

  static void record(void* context, const Task* from, const Task* to);
};

// What a headless run's report shows of the device at its end, copied while the unit stands
// still. Nothing in the copying may use the host's allocator, which a stopped task may be
// holding; texts are made from it afterwards.
struct DeviceSnapshot {
  static constexpr int kMaxTasks = 32;
  // Task names, at most kMaxTasks.
  struct Names {
    const char* names[kMaxTasks] = {};
    int count = 0;
    void add(const char* name);
    bool contains(const char* name) const;
    // "A, B, C", or "none".
    std::string joined() const;
  };

  // Copies the device's task lists, counts and heap figures, and from `trace` each task's first
  // turn (later turns, the ping cycle's, are not start-up). `startMs` is the device time the run
  // began at.
  static DeviceSnapshot take(Device& device, const StartupTrace& trace, std::uint32_t startMs);

  Names order, ready, blocked;
  const char* running = "none";
  std::uint32_t switches = 0, ticks = 0, deviceMs = 0;
  std::int32_t heapInUse = 0, heapPeak = 0;
};

}  // namespace r50::host

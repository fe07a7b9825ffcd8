/*
 * Copies task names, counters and heap figures out of the device inside one kernel interrupt
 * bracket, keeping only name pointers in fixed arrays. It also folds the startup trace into the
 * order of each task's first turn.
 */
#include "host/headless/DeviceSnapshot.h"

#include <string_view>

#include "kernel/Kernel.h"
#include "kernel/TickThread.h"
#include "unit/UnitDevice.h"

namespace r50::host {

namespace {

void addAll(DeviceSnapshot::Names& names, const TaskList& list) {
  // Walks the list from its head through TaskList::next; add drops names beyond kMaxTasks.
  for (const Task* task = list.head(); task != nullptr; task = TaskList::next(*task)) {
    names.add(task->name());
  }
}

}  // namespace

void StartupTrace::record(void* context, const Task*, const Task* to) {
  auto* trace = static_cast<StartupTrace*>(context);
  // Switches past kCapacity are not recorded, so the trace keeps only the earliest ones.
  if (trace->count < kCapacity) trace->names[trace->count++] = to->name();
}

void DeviceSnapshot::Names::add(const char* name) {
  if (count < kMaxTasks) names[count++] = name;
}

bool DeviceSnapshot::Names::contains(const char* name) const {
  for (int i = 0; i < count; ++i) {
    if (std::string_view(names[i]) == name) return true;
  }
  return false;
}

std::string DeviceSnapshot::Names::joined() const {
  std::string text;
  for (int i = 0; i < count; ++i) (text += i == 0 ? "" : ", ") += names[i];
  return text.empty() ? "none" : text;
}

DeviceSnapshot DeviceSnapshot::take(Device& device, const StartupTrace& trace,
                                    std::uint32_t startMs) {
  Kernel& kernel = device.kernel;
  DeviceSnapshot snapshot;
  // Held until take returns, so the lists, counts and clock are read in one bracket.
  Kernel::Interrupt interrupt(kernel);
  if (kernel.currentTask() != nullptr) snapshot.running = kernel.currentTask()->name();
  addAll(snapshot.ready, kernel.readyList());
  addAll(snapshot.blocked, kernel.blockedList());
  snapshot.switches = kernel.switchCount();
  snapshot.ticks = device.tick.tickCount();
  snapshot.deviceMs = kernel.clock().milliseconds() - startMs;
  const UnitDevice::HeapFigures heap = UnitDevice().heap();
  snapshot.heapInUse = heap.inUse;
  snapshot.heapPeak = heap.peak;
  for (int i = 0; i < trace.count; ++i) {
    // A task seen again in the trace is skipped, so each name keeps the place of its first turn.
    if (!snapshot.order.contains(trace.names[i])) snapshot.order.add(trace.names[i]);
  }
  return snapshot;
}

}  // namespace r50::host

#pragma once

// Runs the unit's own task table, with the tasks of a test added, in virtual time in a child
// process, and gives back what the test's tasks wrote down.
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/DeviceHeap.h"
#include "host/platform/HostPlatform.h"
#include "kernel/Initialization.h"
#include "kernel/Kernel.h"
#include "kernel/MessageQueue.h"
#include "services/EventGenerator.h"
#include "services/EventSubscriber.h"
#include "tests/support/ChildProcess.h"
#include "unit/UnitTaskTable.h"

namespace r50::test {

// Lines written by the test's tasks without the host's allocator (a stopped task may hold it).
class TextLog {
 public:
  void add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char line[160];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    KernelLock::Guard guard(kernelLock());
    std::size_t used = std::strlen(text_);
    for (const char* c = line; *c != '\0' && used + 2 < sizeof text_; ++c) text_[used++] = *c;
    text_[used++] = '\n';
    text_[used] = '\0';
  }
  const char* text() const { return text_; }

 private:
  char text_[65536] = "";
};

inline TextLog unitLog;
// Set by the test's task when it has seen all it needs.
inline std::atomic<bool> unitDone{false};

inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The rows of a run: the unit's own, then the test's.
struct UnitRun {
  std::vector<TaskRow> extraRows;
  // Moves the EventGenerator row to the front with a priority above the start-up task's, so it
  // subscribes before any other server has registered and hears of them in table order.
  bool eventGeneratorFirst = false;
  StartMode mode{};
  std::uint32_t limitMs = 30000;
  void (*beforeStart)() = nullptr;
  // Rows that take the place of the unit's row of the same name.
  std::vector<TaskRow> replacedRows = {};
  // The flash file the unit keeps its settings in; none: a fresh, erased flash in memory.
  std::string flashPath = {};
  // The host's serial ports; none: the unit has no data port.
  platform::SerialLineFactory* serial = nullptr;
};

// A group manager row that only waits: for tests that count every timer the unit has armed (the
// real manager keeps a periodic one).
inline void quietGroupManagerEntry(void*) {
  auto* queue = new MessageQueue;
  for (;;) queue->receive();
}
inline const TaskRow kQuietGroupManager{100, &quietGroupManagerEntry, nullptr, true, 4096, "GroupManager"};

// The lines the test's tasks logged; a run that does not finish gives one line saying so.
inline std::vector<std::string> runUnit(const UnitRun& run) {
  ChildOutcome outcome = runInChildProcess(
      [&run](std::string& output) {
        static std::vector<TaskRow> rows;
        rows.reserve(kUnitTaskTable.size() + run.extraRows.size());
        auto isEventGenerator = [](const TaskRow& row) { return std::strcmp(row.name, "EventGenerator") == 0; };
        if (run.eventGeneratorFirst) {
          for (const TaskRow& row : kUnitTaskTable) {
            if (!isEventGenerator(row)) continue;
            rows.push_back(row);
            rows.back().priority = 252;
          }
        }
        for (const TaskRow& row : kUnitTaskTable) {
          if (run.eventGeneratorFirst && isEventGenerator(row)) continue;
          rows.push_back(row);
          for (const TaskRow& replaced : run.replacedRows) {
            if (std::strcmp(replaced.name, row.name) == 0) rows.back() = replaced;
          }
        }
        for (const TaskRow& row : run.extraRows) rows.push_back(row);
        static TaskTableView table(rows);
        if (run.beforeStart != nullptr) run.beforeStart();
        auto* host = new platform::HostPlatform(platform::HostPlatform::Time::Virtual, run.flashPath);
        host->setSerial(run.serial);
        auto sleeper = host->clock().createSleeper();
        startDevice(host->platform(), run.mode, {nullptr, nullptr, table});
        for (std::uint32_t t = 100; t <= run.limitMs && !unitDone.load(); t += 100) sleeper->sleepUntil(t);
        output = unitLog.text();
        if (!unitDone.load()) output += "incomplete\n";
      },
      120);
  if (!outcome.finished || outcome.exitStatus != 0) return {"device run failed: " + outcome.output.substr(0, 300)};
  return linesOf(outcome.output);
}

// Lets the calling task sleep for about `ms` (the kernel counts waits in 100 ms steps).
inline void pauseTask(std::int32_t ms) {
  static MessageQueue* nap = new MessageQueue;
  nap->wait(ms);
}

// The device's tick count, as the event generator counts it.
inline std::uint32_t ticks() { return eventGenerator().tickCount(); }

// A window as the event generator sees it: it wants the events of its mask (0..63), is served by
// the group manager queue it is given, and counts what it is told.
class FakeWindow : public EventSubscriber, public HeapObject {
 public:
  FakeWindow(std::uint64_t events, QueueId manager) : events_(events), manager_(manager) {}
  bool wantsEvent(std::uint32_t event) const override {
    return event < 64 && ((events_ >> event) & 1u) != 0;
  }
  QueueId groupManagerQueue() const override { return manager_; }
  void notify(std::uint32_t event) override {
    ++notified;
    lastEvent = event;
    if (onNotify != nullptr) onNotify(*this, event);
  }

  std::atomic<int> notified{0};
  std::atomic<std::uint32_t> lastEvent{0xFFFFFFFF};
  void (*onNotify)(FakeWindow& window, std::uint32_t event) = nullptr;
  const char* name = "";

 private:
  std::uint64_t events_;
  QueueId manager_;
};

constexpr std::uint64_t eventBit(std::uint32_t event) { return std::uint64_t{1} << event; }

}  // namespace r50::test

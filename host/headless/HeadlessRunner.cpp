#include "host/headless/HeadlessRunner.h"

#include <chrono>
#include <iomanip>
#include <memory>
#include <ostream>
#include <string>

#include "foundation/DeviceHeap.h"
#include "host/platform/HostPlatform.h"
#include "kernel/Initialization.h"
#include "kernel/Kernel.h"
#include "kernel/TickThread.h"

namespace r50::host {

namespace {

// The first task switches of the run, recorded under the kernel lock without allocating.
struct StartupTrace {
  static constexpr int kCapacity = 16;
  const char* names[kCapacity] = {};
  int count = 0;

  static void record(void* context, const Task*, const Task* to) {
    auto* trace = static_cast<StartupTrace*>(context);
    if (trace->count < kCapacity) trace->names[trace->count++] = to->name();
  }
};

// What the report shows of the device, copied inside the interrupt bracket. Nothing there may
// use the host's allocator, which a stopped task may be holding; the text is built afterwards.
struct DeviceSnapshot {
  static constexpr int kMaxTasks = 32;
  struct Names {
    const char* names[kMaxTasks] = {};
    int count = 0;
    void add(const char* name) {
      if (count < kMaxTasks) names[count++] = name;
    }
    std::string joined() const {
      std::string text;
      for (int i = 0; i < count; ++i) (text += i == 0 ? "" : ", ") += names[i];
      return text.empty() ? "none" : text;
    }
  };
  Names order, ready, blocked;
  const char* running = "none";
  std::uint32_t switches = 0, ticks = 0, deviceMs = 0;
  std::int32_t heapInUse = 0, heapPeak = 0;

  void addAll(Names& names, const TaskList& list) {
    for (const Task* task = list.head(); task != nullptr; task = TaskList::next(*task)) {
      names.add(task->name());
    }
  }
};

const char* modeName(const StartMode& mode) {
  switch (mode.testMode) {
    case 1:
      return "factory test (TEST)";
    case 2:
      return "LCD test (LCDTEST)";
    case 3:
      return "tuning test (TUNINGTEST)";
    default:
      return "normal";
  }
}

}  // namespace

int runHeadless(const HeadlessOptions& options, std::ostream& report) {
  // The platform lives as long as the process: the device's threads keep using it.
  auto* host = new platform::HostPlatform(options.realtime ? platform::HostPlatform::Time::Real
                                                           : platform::HostPlatform::Time::Virtual,
                                          options.paths.flash);
  platform::Clock* clock = &host->clock();
  auto* trace = new StartupTrace;

  // This thread acts at given device times, so it waits on the device clock like the tick does.
  std::unique_ptr<platform::Sleeper> sleeper = clock->createSleeper();
  const auto hostStart = std::chrono::steady_clock::now();

  // Record the start-up from the very first switch on.
  Device& device = startDevice(host->platform(), options.mode, {&StartupTrace::record, trace, {}});

  // Check for the device's exit request every 100 ms of device time.
  const std::uint32_t start = clock->milliseconds();
  for (;;) {
    const std::uint32_t elapsed = clock->milliseconds() - start;
    if (host->exitRequested()) break;
    if (options.runForMs != 0 && elapsed >= options.runForMs) break;
    std::uint32_t step = 100;
    if (options.runForMs != 0 && options.runForMs - elapsed < step) step = options.runForMs - elapsed;
    sleeper->sleepUntil(start + elapsed + step);
  }

  Kernel& kernel = device.kernel;
  DeviceSnapshot snapshot;
  {
    Kernel::Interrupt interrupt(kernel);
    if (kernel.currentTask() != nullptr) snapshot.running = kernel.currentTask()->name();
    snapshot.addAll(snapshot.ready, kernel.readyList());
    snapshot.addAll(snapshot.blocked, kernel.blockedList());
    snapshot.switches = kernel.switchCount();
    snapshot.ticks = device.tick.tickCount();
    snapshot.deviceMs = clock->milliseconds() - start;
    snapshot.heapInUse = deviceHeap().bytesInUse();
    snapshot.heapPeak = deviceHeap().peakBytesInUse();
    for (int i = 0; i < trace->count; ++i) snapshot.order.add(trace->names[i]);
  }
  const double hostSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - hostStart).count();

  report << "R-50 emulator, headless, " << (options.realtime ? "real time" : "virtual time")
         << ": ran " << snapshot.deviceMs << " ms of device time in " << std::fixed
         << std::setprecision(3) << hostSeconds << " s of host time.\n"
         << "Start mode: " << modeName(options.mode)
         << (options.mode.alarmsEnabled ? ", alarms on" : ", alarms off") << ".\n"
         << "Flash file: " << options.paths.flash << "\n"
         << "Window position file: " << options.paths.windowPosition << "\n"
         << "Task start-up order: " << snapshot.order.joined() << "\n"
         << "Running now: " << snapshot.running << "; ready: " << snapshot.ready.joined()
         << "; blocked: " << snapshot.blocked.joined() << "\n"
         << "Ticks: " << snapshot.ticks << "; task switches: " << snapshot.switches << "\n"
         << "Device heap: " << snapshot.heapInUse << " bytes in use, peak " << snapshot.heapPeak
         << " bytes.\n"
         << (host->exitRequested() ? "The device powered off.\n" : "");
  return 0;
}

}  // namespace r50::host

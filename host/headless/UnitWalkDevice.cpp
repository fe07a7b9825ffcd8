#include "host/headless/UnitWalkDevice.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "foundation/DeviceHeap.h"
#include "kernel/Kernel.h"
#include "pages/chart/ChartSettings.h"
#include "platform/Clock.h"
#include "servers/GroupManager.h"
#include "servers/GroupManagerRequests.h"
#include "servers/KeyServer.h"
#include "storage/DataStorage.h"

namespace r50::host {

namespace {

// What the crash note prints. Filled before any fault can happen; the handler only formats the
// device time, with nothing but write().
char crashSeed[24];
std::atomic<std::uint32_t> crashDeviceMs{0};

void appendNumber(char* text, std::size_t& length, std::uint64_t value) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) text[length++] = digits[--n];
}

void appendText(char* text, std::size_t& length, const char* piece) {
  const std::size_t n = std::strlen(piece);
  std::memcpy(text + length, piece, n);
  length += n;
}

void onCrash(int signal) {
  char text[200];
  std::size_t length = 0;
  appendText(text, length, "r50emu: random key walk, seed ");
  appendText(text, length, crashSeed);
  appendText(text, length, ": the program failed at about ");
  appendNumber(text, length, crashDeviceMs.load(std::memory_order_relaxed));
  appendText(text, length, " ms of device time\n");
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, length);
  // The handler was reset on entry: the signal now does what it always does.
  ::raise(signal);
}

}  // namespace

UnitWalkDevice::UnitWalkDevice(Kernel& kernel, platform::Sleeper& sleeper, std::uint32_t startMs,
                               std::function<bool()> poweredOff)
    : kernel_(kernel), sleeper_(sleeper), startMs_(startMs), poweredOff_(std::move(poweredOff)) {}

std::uint32_t UnitWalkDevice::now() const { return kernel_.clock().milliseconds() - startMs_; }

void UnitWalkDevice::waitUntil(std::uint32_t ms) {
  sleeper_.sleepUntil(startMs_ + ms);
  crashDeviceMs.store(now(), std::memory_order_relaxed);
}

void UnitWalkDevice::catchUp() { sleeper_.letDeviceCatchUp(); }

void UnitWalkDevice::press(KeyCode key) {
  // Nothing in here may use the host's allocator: the stopped task may hold its lock.
  Kernel::Interrupt interrupt(kernel_);
  keyServer().keyPressed(key);
}

void UnitWalkDevice::release(KeyCode key) {
  Kernel::Interrupt interrupt(kernel_);
  keyServer().keyReleased(key);
}

void UnitWalkDevice::closeAllWindows() {
  Kernel::Interrupt interrupt(kernel_);
  GroupManagerClient::find().closeAllWindows();
}

bool UnitWalkDevice::interfaceStarted() {
  Kernel::Interrupt interrupt(kernel_);
  return groupManager().started();
}

WalkDevice::Probe UnitWalkDevice::probe() {
  Kernel::Interrupt interrupt(kernel_);
  const GroupManager& manager = groupManager();
  Probe probe;
  probe.overlays = manager.overlayCount();
  probe.keyDown = manager.anyKeyDown();
  probe.windowsOpened = manager.overlaysOpened();
  // What the objects need, not the chunks they got: which free chunk serves a request (one 8
  // bytes larger when only such a one is free) depends on the order tasks freed memory in.
  probe.heapInUse = deviceHeap().neededBytesInUse();
  probe.heapPeak = deviceHeap().peakNeededBytesInUse();
  const DataStorage& store = dataStorage();
  probe.storeBytes = store.imageBytesWhileStopped();
  probe.layoutMode = manager.layoutMode();
  probe.layoutPage = manager.layoutPage();
  // The zoom step leads the zoom record (i16, little-endian), as the chart pages read it; its
  // offsets and cursor, which the arrows move all the time, decide no object.
  const std::span<const std::uint8_t> zoom = store.slotWhileStopped(chart::ZoomState::kRecord, 0);
  if (zoom.size() >= 2) {
    const auto step = static_cast<std::int16_t>(zoom[0] | (zoom[1] << 8));
    probe.zoomStep = std::clamp<std::int32_t>(step, 0, chart::ZoomState::kMaxStep);
  }
  // Each chart page's data options (depth size and overlays) in full: FNV-1a over the slots.
  std::uint64_t hash = 14695981039346656037ull;
  for (int slot = 0; slot < DataStorage::kSlots; ++slot) {
    const std::span<const std::uint8_t> options = store.slotWhileStopped(chart::ChartDataOptions::kRecord, slot);
    for (const std::uint8_t byte : options) hash = (hash ^ byte) * 1099511628211ull;
    hash = (hash ^ (0x100u + options.size())) * 1099511628211ull;
  }
  probe.chartOptions = hash;
  return probe;
}

void noteWalkOnCrash(std::uint64_t seed, const UnitWalkDevice& device) {
  std::size_t length = 0;
  appendNumber(crashSeed, length, seed);
  crashSeed[length] = '\0';
  crashDeviceMs.store(device.now(), std::memory_order_relaxed);
  struct sigaction action {};
  action.sa_handler = &onCrash;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(signal, &action, nullptr);
}

}  // namespace r50::host

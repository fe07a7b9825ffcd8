#include "host/headless/UnitWalkDevice.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <utility>

#include "foundation/DeviceHeap.h"
#include "kernel/Kernel.h"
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
  GroupManagerSender::find().closeAllWindows();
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
  probe.heapInUse = deviceHeap().bytesInUse();
  probe.heapPeak = deviceHeap().peakBytesInUse();
  probe.storeBytes = dataStorage().imageBytesWhileStopped();
  probe.layoutMode = manager.layoutMode();
  probe.layoutPage = manager.layoutPage();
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

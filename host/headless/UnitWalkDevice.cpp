#include "host/headless/UnitWalkDevice.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <utility>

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

UnitWalkDevice::UnitWalkDevice(const platform::Clock& clock, platform::Sleeper& sleeper,
                               std::uint32_t startMs, std::function<bool()> poweredOff)
    : clock_(clock), sleeper_(sleeper), startMs_(startMs), poweredOff_(std::move(poweredOff)) {}

std::uint32_t UnitWalkDevice::now() const { return clock_.milliseconds() - startMs_; }

void UnitWalkDevice::waitUntil(std::uint32_t ms) {
  sleeper_.sleepUntil(startMs_ + ms);
  crashDeviceMs.store(now(), std::memory_order_relaxed);
}

void UnitWalkDevice::catchUp() { sleeper_.letDeviceCatchUp(); }

void UnitWalkDevice::press(KeyCode key) { unit_.press(key); }

void UnitWalkDevice::release(KeyCode key) { unit_.release(key); }

void UnitWalkDevice::closeAllWindows() { unit_.closeAllWindows(); }

bool UnitWalkDevice::interfaceStarted() { return unit_.interfaceStarted(); }

WalkDevice::Probe UnitWalkDevice::probe() {
  const UnitDevice::Probe unit = unit_.probe();
  Probe probe;
  probe.overlays = unit.overlays;
  probe.keyDown = unit.keyDown;
  probe.windowsOpened = unit.overlaysOpened;
  // What the objects need, not the chunks they got: which free chunk serves a request (one 8
  // bytes larger when only such a one is free) depends on the order tasks freed memory in.
  probe.heapInUse = unit.heap.needed;
  probe.heapPeak = unit.heap.neededPeak;
  probe.storeBytes = unit.storeBytes;
  probe.layoutMode = unit.layoutMode;
  probe.layoutPage = unit.layoutPage;
  probe.zoomStep = unit.zoomStep;
  probe.chartOptions = unit.chartOptions;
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

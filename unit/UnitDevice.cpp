/*
 * Gives frontends the unit's keys, group manager requests and readings of its state. Each call
 * first checks that a kernel exists and then works inside one interrupt bracket. probe() gathers
 * the group manager's figures, the heap figures and the settings store's figures at one moment.
 * The store figures are a zoom step taken from the stored record and a hash of every chart page's
 * data options.
 */
#include "unit/UnitDevice.h"

#include <algorithm>

#include "foundation/DeviceHeap.h"
#include "kernel/Kernel.h"
#include "pages/chart/ChartSettings.h"
#include "servers/GroupManager.h"
#include "servers/GroupManagerRequests.h"
#include "servers/KeyServer.h"
#include "services/EventGenerator.h"
#include "storage/DataStorage.h"
#include "unit/UnitTaskTable.h"

namespace r50 {

namespace {

// Gives `keys` to the key server, in order, inside one bracket.
void giveKeys(bool pressed, std::span<const std::int32_t> keys) {
  // With no kernel yet the keys are dropped and nothing is queued for later.
  if (!Kernel::exists()) return;
  Kernel::Interrupt bracket(Kernel::instance());
  for (const std::int32_t key : keys) {
    if (pressed) {
      keyServer().keyPressed(static_cast<KeyCode>(key));
    } else {
      keyServer().keyReleased(static_cast<KeyCode>(key));
    }
  }
}

// Sends one of the group manager's requests, looked up and sent inside one bracket.
bool requestOfGroupManager(std::uint32_t (GroupManagerClient::*request)()) {
  if (!Kernel::exists()) return false;
  Kernel::Interrupt bracket(Kernel::instance());
  GroupManagerClient manager = GroupManagerClient::find();
  // An unregistered manager means there is no queue to send to, so the request reports false.
  if (manager.manager() == QueueId::none()) return false;
  // False also when the request call returns anything other than ResultOk.
  return (manager.*request)() == ResultOk;
}

// The zoom step leads the zoom record (i16, little-endian), as the chart pages read it; its
// offsets and cursor, which the arrows move all the time, decide no object.
std::int32_t storedZoomStep(const DataStorage& store) {
  const std::span<const std::uint8_t> zoom = store.slotWhileStopped(chart::ZoomState::kRecord, 0);
  // A missing or short record reads as step 0.
  if (zoom.size() < 2) return 0;
  // The low byte comes first: bytes 0x05 0x00 give step 5, while 0xFF 0xFF give -1, which is
  // clamped to 0.
  const auto step = static_cast<std::int16_t>(zoom[0] | (zoom[1] << 8));
  return std::clamp<std::int32_t>(step, 0, chart::ZoomState::kMaxStep);
}

// Each chart page's data options in full: FNV-1a over the slots and their sizes.
std::uint64_t chartOptionsHash(const DataStorage& store) {
  // The standard 64-bit FNV-1a offset basis; each step below uses the 64-bit FNV prime.
  std::uint64_t hash = 14695981039346656037ull;
  for (int slot = 0; slot < DataStorage::kSlots; ++slot) {
    const std::span<const std::uint8_t> options =
        store.slotWhileStopped(chart::ChartDataOptions::kRecord, slot);
    for (const std::uint8_t byte : options) hash = (hash ^ byte) * 1099511628211ull;
    // Each slot's size goes in as a value of at least 0x100, which no data byte can equal. So an
    // empty slot still changes the hash, and bytes moved from one slot to the next change it too.
    hash = (hash ^ (0x100u + options.size())) * 1099511628211ull;
  }
  return hash;
}

}  // namespace

Device& UnitDevice::start(platform::Platform& platform, StartMode mode,
                          Kernel::SwitchObserver observer, void* observerContext) {
  return startDevice(platform, mode, {observer, observerContext, kUnitTaskTable});
}

void UnitDevice::pressKeys(std::span<const std::int32_t> keys) {
  giveKeys(true, keys);
}

void UnitDevice::releaseKeys(std::span<const std::int32_t> keys) {
  giveKeys(false, keys);
}

void UnitDevice::press(KeyCode key) {
  const std::int32_t keys[] = {key};
  giveKeys(true, keys);
}

void UnitDevice::release(KeyCode key) {
  const std::int32_t keys[] = {key};
  giveKeys(false, keys);
}

bool UnitDevice::requestRefresh() {
  return requestOfGroupManager(&GroupManagerClient::refreshAll);
}

bool UnitDevice::requestShutdown() {
  return requestOfGroupManager(&GroupManagerClient::shutdown);
}

bool UnitDevice::closeAllWindows() {
  return requestOfGroupManager(&GroupManagerClient::closeAllWindows);
}

bool UnitDevice::interfaceStarted() {
  if (!Kernel::exists()) return false;
  Kernel::Interrupt bracket(Kernel::instance());
  return groupManager().started();
}

bool UnitDevice::idle() {
  // Without a kernel there is nothing left to work off, so it counts as idle.
  if (!Kernel::exists()) return true;
  Kernel& kernel = Kernel::instance();
  Kernel::Interrupt bracket(kernel);
  const Task* running = kernel.currentTask();
  // Priority 0 is the Idle row of the task table; the check passes only when that task runs and
  // the ready list is empty.
  return running != nullptr && running->priority() == 0 && kernel.readyList().count() == 0;
}

UnitDevice::HeapFigures UnitDevice::heap() {
  // All figures are zero before a kernel exists.
  if (!Kernel::exists()) return {};
  Kernel::Interrupt bracket(Kernel::instance());
  const DeviceHeap& heap = deviceHeap();
  return {heap.bytesInUse(), heap.peakBytesInUse(), heap.neededBytesInUse(),
          heap.peakNeededBytesInUse()};
}

UnitDevice::Probe UnitDevice::probe() {
  if (!Kernel::exists()) return {};
  Kernel::Interrupt bracket(Kernel::instance());
  const GroupManager& manager = groupManager();
  const DataStorage& store = dataStorage();
  Probe probe;
  probe.overlays = manager.overlayCount();
  probe.overlaysOpened = manager.overlaysOpened();
  probe.keyDown = manager.anyKeyDown();
  probe.layoutMode = manager.layoutMode();
  probe.layoutPage = manager.layoutPage();
  // heap() opens its own bracket inside this one, which the nesting of brackets permits.
  probe.heap = heap();
  probe.storeBytes = store.imageBytesWhileStopped();
  probe.zoomStep = storedZoomStep(store);
  probe.chartOptions = chartOptionsHash(store);
  return probe;
}

UnitDevice::DataLinkCounts UnitDevice::dataLinkCounts() {
  // No bracket here; this reads the event generator's counts directly.
  return eventGenerator().dataLinkCounts();
}

}  // namespace r50

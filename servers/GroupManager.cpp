#include "servers/GroupManager.h"

#include "foundation/SharedArray.h"
#include "graphics/DisplaySettings.h"
#include "graphics/GraphicsRegistry.h"
#include "kernel/ComponentDirectory.h"
#include "kernel/ComponentId.h"
#include "kernel/Kernel.h"
#include "kernel/MessageQueue.h"
#include "platform/Shell.h"
#include "servers/GroupManagerRequests.h"
#include "servers/KeyServer.h"
#include "storage/DataStorage.h"

namespace r50 {

namespace {

// Made before main, like the unit's static server objects.
GroupManager theGroupManager;

// Provider notifications come from the component server's protocol.
constexpr std::uint32_t kDirectoryComponent = 1;

// Timer messages of the event generator: expiries of one-shot and periodic timers.
constexpr std::uint16_t kOneShotCode = 0;
constexpr std::uint16_t kPeriodicCode = 1;

template <class T>
const T* as(const Message& message) {
  return dynamic_cast<const T*>(&message);
}

}  // namespace

GroupManager& groupManager() { return theGroupManager; }

GroupManager::GroupManager() { timerIds_.fill(kNoTimer); }

void GroupManager::wire(const Wiring& wiring) { wiring_ = wiring; }

DataStorage& GroupManager::store() const { return wiring_.store != nullptr ? *wiring_.store : dataStorage(); }

GraphicsRegistry& GroupManager::graphics() const {
  return wiring_.graphics != nullptr ? *wiring_.graphics : graphicsRegistry();
}

void GroupManager::start(MessageQueue& queue) {
  queue_ = &queue;
  ownQueue_ = queue.id();
  for (std::uint32_t component : {DataStorageId, KeyServerId, ModeServerId, MenuServerId, EventGeneratorId}) {
    componentDirectory().subscribe(component, ownQueue_);
  }
}

bool GroupManager::runOnce() {
  SharedHandle<Message> message;
  if (queue_ != nullptr && queue_->get(message) == ResultOk) {
    handle(message);
    return true;
  }
  return idleStep();
}

void GroupManager::run() {
  for (;;) {
    if (!runOnce()) queue_->wait(-1);
  }
}

void GroupManager::handle(const SharedHandle<Message>& message) {
  if (!message) return;
  const Message& m = *message;
  switch (m.componentId) {
    case GroupManagerId:
      handleRequest(m);
      return;
    case KeyServerId:
      // Keys wait until every request before them has been handled.
      if (as<KeyMessage>(m) != nullptr) keyFifo_.append(message);
      return;
    case EventGeneratorId: {
      std::uint16_t tag = 0;
      if (wiring_.timers == nullptr) return;
      if (wiring_.timers->oneShotExpiry(m, tag)) {
        keyFifo_.append(message);
      } else if (wiring_.timers->periodicExpiry(m) && started_) {
        requestRedraw(2);
      }
      return;
    }
    case kDirectoryComponent:
      if (const auto* notice = as<ProviderNotification>(m); notice != nullptr && m.code == ProviderNotification::kCode) {
        providerNotified(notice->providerComponent, notice->provider);
      }
      return;
    default:
      return;
  }
}

void GroupManager::handleRequest(const Message& m) {
  switch (m.code) {
    case StartInterfaceCode:
      startRequested_ = true;
      tryStartup();
      return;
    case SetLayoutCode:
      if (const auto* r = as<SetLayoutMessage>(m)) setLayout(r->mode, r->page);
      return;
    case OpenWindowCode:
      if (const auto* r = as<WindowIdentityMessage>(m)) openWindow(r->identity);
      return;
    case WindowOpenedCode:
      if (const auto* r = as<WindowOpenedMessage>(m)) windowOpened(r->identity, r->window, r->covers != 0);
      return;
    case CloseWindowCode:
      if (const auto* r = as<WindowIdentityMessage>(m)) closeWindow(r->identity);
      return;
    case CloseAllWindowsCode:
      closeAllWindows(false);
      return;
    case SetWindowKeysCode:
      if (const auto* r = as<WindowFlagMessage>(m)) {
        if (WindowRecord* overlay = findOverlay(r->identity)) {
          overlay->takesKeys = r->flag != 0;
          requestRedraw(0);
        }
      }
      return;
    case SetAllWindowKeysCode:
      if (const auto* r = as<WordMessage>(m)) {
        for (int i = 0; i < overlayCount_; ++i) overlays_[static_cast<std::size_t>(i)].takesKeys = r->value != 0;
        requestRedraw(0);
      }
      return;
    case SelectPaneCode:
      selectPanes(SelectPanes, nullptr);
      return;
    case SelectPaneToCustomizeCode:
      if (const auto* r = as<WindowRefMessage>(m)) selectPanes(SelectToCustomize, r->window);
      return;
    case RequestRedrawCode:
      if (const auto* r = as<WordMessage>(m)) requestRedraw(r->value);
      return;
    case SetSoundOptionsCode:
      if (const auto* r = as<SoundOptionsMessage>(m)) {
        clickOn_ = (r->first & 0xFF) != 0;
        refusalOn_ = (r->first >> 8 & 0xFF) != 0;
        soundSecondWord_ = r->second;
      }
      return;
    case RefuseKeyCode:
      playRefusal();
      return;
    case RefreshAllCode:
      refreshAll();
      return;
    case SetKeyRepeatCode:
      if (const auto* r = as<KeyRepeatMessage>(m)) {
        const int row = keyMapRow(static_cast<std::int32_t>(r->key));
        WindowRecord* record = findRecord(r->identity, true);
        if (record != nullptr && row >= 0) {
          record->repeats[static_cast<std::size_t>(row)] = {true, r->enabled != 0, r->interval};
        }
      }
      return;
    case SetChordsCode:
      if (const auto* r = as<WindowFlagMessage>(m)) {
        if (WindowRecord* record = findRecord(r->identity, true)) record->takesChords = r->flag != 0;
      }
      return;
    case SetPopupHelpCode:
      if (const auto* r = as<WordMessage>(m)) inactivityOption_ = r->value != 0;
      return;
    case SendKeyCode:
      if (const auto* r = as<WordMessage>(m)) sendKey(r->value);
      return;
    case ShutdownCode:
      shutdown();
      return;
    case SetLanguageCode:
      if (const auto* r = as<WordMessage>(m)) setLanguage(r->value);
      return;
    case KeyClickCode:
      playKeyClick();
      return;
    case NextPaneCode:
      nextPane();
      return;
    case WindowChangedCode:
      if (const auto* r = as<WindowRefMessage>(m)) {
        if (overlayCount_ > 0) {
          WindowRecord& top = overlays_[static_cast<std::size_t>(overlayCount_ - 1)];
          if (top.window.get() == r->window) top.dirty = true;
        }
        requestRedraw(0);
      }
      return;
    case RebuildPageMenuCode:
      rebuildPageMenu();
      return;
    default:
      return;
  }
}

bool GroupManager::idleStep() {
  bool worked = false;
  if (requested_ && (redrawMode_ == 0 || (redrawMode_ == 1 && keyFifo_.isEmpty()))) {
    compose();
    worked = true;
  }
  if (SharedHandle<Message> entry = keyFifo_.takeHead()) {
    std::uint16_t tag = 0;
    if (const auto* key = as<KeyMessage>(*entry)) {
      if (key->code == KeyServer::kKeyDown) {
        keyPressed(key->key);
      } else {
        keyReleased(key->key);
      }
    } else if (wiring_.timers != nullptr && wiring_.timers->oneShotExpiry(*entry, tag)) {
      timerExpired(tag);
    }
    worked = true;
  }
  if (powerHeld_) {
    shutdown();
    worked = true;
  }
  return worked;
}

// ---- Providers and start-up ----

void GroupManager::providerNotified(std::uint32_t component, QueueId provider) {
  if (provider == QueueId::none()) return;  // the component has no provider (any more)
  switch (component) {
    case DataStorageId:
      if (displayClient_) {
        reapplyDisplaySettings();
        requestRedraw(0);
      }
      settingsChanged_ = true;
      storePresent_ = true;
      break;
    case KeyServerId:
      keyServer().unsubscribe(0, ownQueue_);
      keyServer().subscribe(0, ownQueue_);
      break;
    case ModeServerId:
      modeServerPresent_ = true;
      break;
    case MenuServerId:
      menuClient_ = true;
      break;
    case EventGeneratorId:
      if (wiring_.timers != nullptr) {
        if (tickTimerId_ != kNoTimer) wiring_.timers->cancel(tickTimerId_, ownQueue_);
        tickTimerId_ = nextTimerId_++;
        if (nextTimerId_ == kNoTimer) nextTimerId_ = 0;
        wiring_.timers->startPeriodic(kTickPeriodMs, tickTimerId_, ownQueue_);
      }
      break;
    default:
      break;
  }
  if (modeServerPresent_ && storePresent_ && !providersTold_) {
    providersTold_ = true;
    if (wiring_.startup != nullptr) {
      for (std::uint32_t present : {GraphicsId, DataStorageId, GroupManagerId}) {
        wiring_.startup->providerPresent(present);
      }
    }
  }
  tryStartup();
}

void GroupManager::tryStartup() {
  // Every StartInterface starts the interface again once the store and the mode server are
  // there: a change of language relies on it.
  if (startRequested_ && modeServerPresent_ && storePresent_) startup();
}

void GroupManager::startup() {
  started_ = true;
  startRequested_ = false;
  loadSettings();
  if (!displayClient_) displayClient_ = true;
  if (!screen_) {
    graphics().createSurface(kScreenSize, kScreenSize, false, SurfaceSecondLcdBuffer, screen_);
    graphics().setLight(1);
  }
  if (wiring_.modes != nullptr) wiring_.modes->loadModes();
  closeAllWindows(false);

  std::int32_t mode = 0;
  std::int32_t page = 0;
  storedLayout(mode, page);
  switch (startMode_) {
    case 1: {
      // The factory test sequencer's page; the stored page stays the one shown next time.
      const std::int32_t group = store().currentGroup();
      std::int32_t value = -1;
      const bool hadValue = group >= 0 && store().groupValue(group, value) == StorageOk;
      setLayout(6, 0);
      store().setCurrentGroup(group);
      if (hadValue) store().setGroupValue(group, value);
      break;
    }
    case 2:
      setLayout(mode, page);
      openWindow({1, 8, 14});
      break;
    case 3:
      setLayout(mode, page);
      openWindow({1, 8, 1015});
      break;
    default:
      reapplyDisplaySettings();
      setLayout(mode, page);
      break;
  }
}

// The stored layout: the store's current group (the mode shown last) with that group's value
// (the page last shown in it). A new unit must show its chart, not a dark screen: a current
// group that is not a mode becomes 3, and a page that is -1 or missing becomes the mode's first.
void GroupManager::storedLayout(std::int32_t& mode, std::int32_t& page) const {
  DataStorage& ds = store();
  mode = ds.currentGroup();
  std::uint16_t attribute = 0xFFFF;
  if (mode < 1 || mode >= DataStorage::kGroups || ds.groupAttribute(mode, attribute) != StorageOk ||
      attribute == 0xFFFF) {
    mode = 3;
  }
  page = -1;
  if (ds.groupValue(mode, page) != StorageOk || page < 0 || ds.elementCount(mode, page) == 0) {
    page = ds.itemAt(mode, 0);
  }
}

void GroupManager::loadSettings() {
  DataStorage& ds = store();
  SharedArray<std::uint8_t> bytes;
  if (ds.read(kSoundRecord, 0, bytes) == StorageOk && bytes.size() >= 2) {
    clickOn_ = bytes[0] != 0;
    refusalOn_ = bytes[1] != 0;
  }
  if (ds.read(kPopupHelpRecord, 0, bytes) == StorageOk && bytes.size() >= 1) {
    inactivityOption_ = bytes[0] != 0;
  }
  if (ds.read(kLanguageRecord, 0, bytes) == StorageOk && bytes.size() >= 4) {
    language_ = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  }
}

// The display settings and the custom palette read and written back: each write applies them.
void GroupManager::reapplyDisplaySettings() {
  GraphicsRegistry& registry = graphics();
  DisplaySettings settings;
  registry.readDisplaySettings(settings);
  registry.writeDisplaySettings(settings);
  SharedArray<std::uint8_t> palette;
  registry.readCustomPalette(palette);
  registry.writeCustomPalette(palette.data(), palette.size());
}

void GroupManager::refreshAll() {
  if (displayClient_) requestRedraw(0);
  settingsChanged_ = true;
  if (displayClient_) reapplyDisplaySettings();
}

void GroupManager::setLanguage(std::uint32_t language) {
  language_ = language;
  if (wiring_.menus != nullptr && menuClient_) wiring_.menus->closeMenus();
  if (wiring_.startup != nullptr) wiring_.startup->writeDefaultConfiguration(true);
  GroupManagerClient(ownQueue_, ownQueue_).startInterface();
}

// The power-off sequence: PWR held for a second, the window's Exit or close, or a request.
void GroupManager::shutdown() {
  powerHeld_ = false;
  if (wiring_.menus != nullptr && menuClient_) wiring_.menus->closeMenus();
  closeAllWindows(false);
  if (wiring_.timers != nullptr) wiring_.timers->stopAllTimers();
  // Every timer is gone now; a late expiry of one of them is stale.
  timerIds_.fill(kNoTimer);
  tickTimerId_ = kNoTimer;
  store().save();
  powerReleaseSwallowed_ = true;
  if (wiring_.shell != nullptr) wiring_.shell->requestExit();
  pressed_.fill(false);
}

// ---- The task ----

void groupManagerEntry(void* argument) {
  GroupManager& manager = groupManager();
  GroupManager::Wiring wiring;
  if (argument != nullptr) wiring = *static_cast<const GroupManager::Wiring*>(argument);
  // The power-off ends the program through the device's shell unless the wiring names another.
  if (wiring.shell == nullptr && Kernel::exists()) wiring.shell = &Kernel::instance().shell();
  manager.wire(wiring);
  // Kept for the life of the process, like the unit's static queue.
  auto* queue = new MessageQueue;
  manager.start(*queue);
  componentDirectory().registerProvider(GroupManagerId, kServerKind, queue->id(), {1, 0, 0});
  manager.run();
}

}  // namespace r50

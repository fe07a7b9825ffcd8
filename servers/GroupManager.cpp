#include "servers/GroupManager.h"

#include "foundation/SharedArray.h"
#include "kernel/ComponentDirectory.h"
#include "kernel/ComponentId.h"
#include "kernel/Kernel.h"
#include "kernel/MessageQueue.h"
#include "platform/Shell.h"
#include "servers/GroupManagerRequests.h"
#include "servers/KeyServer.h"
#include "servers/ModeIds.h"
#include "servers/ModeServer.h"
#include "servers/WindowEvent.h"
#include "servers/WindowIds.h"
#include "servers/WindowTablePort.h"
#include "storage/DataStorage.h"

namespace r50 {

namespace {

// Made before main, like the unit's static server objects.
GroupManager theGroupManager;

template <class T>
const T* as(const Message& message) {
  return dynamic_cast<const T*>(&message);
}

}  // namespace

GroupManager& groupManager() { return theGroupManager; }

void GroupManager::setPorts(const Ports& ports) {
  ports_ = ports;
  connectParts();
}

void GroupManager::connectParts() {
  timers_.attach(ports_.timers, ownQueue_);
  overlays_.attach(ports_.windows, ownQueue_);
  sounds_.attach(ports_.audio);
  display_.attach(ports_.graphics);
  panes_.attach(ports_.store, ports_.windows, ownQueue_);
  pageMenu_.attach(ports_.menus);
  composer_.attach(ports_.battery);
}

void GroupManager::start(MessageQueue& queue) {
  queue_ = &queue;
  ownQueue_ = queue.id();
  connectParts();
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
    case EventGeneratorId:
      timerMessage(message);
      return;
    case ComponentServerId:
      // The component directory announces a provider.
      if (const auto* notice = as<ProviderNotification>(m)) {
        if (m.code == ProviderNotification::kCode) providerNotified(notice->providerComponent, notice->provider);
      }
      return;
    default:
      return;
  }
}

// A key timer's expiry waits with the keys; the tick has the screen redrawn.
void GroupManager::timerMessage(const SharedHandle<Message>& message) {
  std::uint16_t tag = 0;
  if (timers_.oneShotExpiry(*message, tag)) {
    keyFifo_.append(message);
  } else if (timers_.tickExpiry(*message) && started_) {
    composer_.requestRedraw(RedrawCoalesced);
  }
}

// Composes the screen when a redraw is due, handles one queued key or timer expiry, runs the
// power-off after PWR was held. False when it did nothing.
bool GroupManager::idleStep() {
  bool worked = false;
  if (composer_.due(!keyFifo_.isEmpty())) {
    compose();
    worked = true;
  }
  if (!keyFifo_.isEmpty()) {
    takeQueuedKey();
    worked = true;
  }
  if (keys_.powerHeld()) {
    shutdown();
    worked = true;
  }
  return worked;
}

void GroupManager::takeQueuedKey() {
  const SharedHandle<Message> entry = keyFifo_.takeHead();
  if (!entry) return;
  std::uint16_t tag = 0;
  if (const auto* key = as<KeyMessage>(*entry)) {
    if (key->code == KeyServer::kKeyDown) {
      keys_.keyPressed(key->key);
    } else {
      keys_.keyReleased(key->key);
    }
  } else if (timers_.oneShotExpiry(*entry, tag)) {
    timerExpired(tag);
  }
}

void GroupManager::timerExpired(std::uint16_t tag) {
  GroupManagerTimers::Kind timer = GroupManagerTimers::kKinds;
  if (!timers_.expired(tag, timer)) return;  // a timer since forgotten
  switch (timer) {
    case GroupManagerTimers::BlinkTimer:
      selection_.blink();
      return;
    case GroupManagerTimers::CoalesceTimer:
      if (composer_.requested()) compose();
      return;
    default:
      keys_.timerExpired(timer);
      return;
  }
}

void GroupManager::compose() {
  composer_.compose({keys_.popupHelpDue(), selection_.active(), selection_.blinkOn()});
}

// ---- Requests ----

void GroupManager::handleRequest(const Message& m) {
  if (!windowRequest(m)) interfaceRequest(m);
}

// The requests about the windows shown: the page, the overlays, the panes and the page menu.
// False for any other request.
bool GroupManager::windowRequest(const Message& m) {
  switch (m.code) {
    case SetLayoutCode:
      if (const auto* r = as<SetLayoutMessage>(m)) setLayout(r->mode, r->page);
      return true;
    case OpenWindowCode:
      if (const auto* r = as<WindowIdentityMessage>(m)) openWindow(r->identity);
      return true;
    case WindowOpenedCode:
      if (const auto* r = as<WindowOpenedMessage>(m)) {
        if (overlays_.adopt(r->identity, r->window, r->covers != 0)) composer_.requestRedraw(RedrawNow);
      }
      return true;
    case CloseWindowCode:
      if (const auto* r = as<WindowIdentityMessage>(m)) closeWindow(r->identity);
      return true;
    case CloseAllWindowsCode:
      closeAllWindows(false);
      return true;
    case SetWindowKeysCode:
      if (const auto* r = as<WindowFlagMessage>(m)) {
        if (WindowRecord* overlay = overlays_.find(r->identity)) {
          overlay->takesKeys = r->flag != 0;
          composer_.requestRedraw(RedrawNow);
        }
      }
      return true;
    case SetAllWindowKeysCode:
      if (const auto* r = as<WordMessage>(m)) {
        overlays_.setTakesKeys(r->value != 0);
        composer_.requestRedraw(RedrawNow);
      }
      return true;
    case SelectPaneCode:
      selectPanes(PaneGroup::Selectable, nullptr);
      return true;
    case SelectPaneToCustomizeCode:
      if (const auto* r = as<WindowRefMessage>(m)) selectPanes(PaneGroup::Customizable, r->window);
      return true;
    case NextPaneCode:
      selection_.nextPane();
      return true;
    case WindowChangedCode:
      if (const auto* r = as<WindowRefMessage>(m)) windowChanged(r->window);
      return true;
    case RebuildPageMenuCode:
      pageMenu_.rebuild();
      return true;
    default:
      return false;
  }
}

// The requests about the interface as a whole, its redraws, keys and sounds.
void GroupManager::interfaceRequest(const Message& m) {
  switch (m.code) {
    case StartInterfaceCode:
      startRequested_ = true;
      tryStartup();
      return;
    case RequestRedrawCode:
      if (const auto* r = as<WordMessage>(m)) composer_.requestRedraw(r->value);
      return;
    case RefreshAllCode:
      refreshAll();
      return;
    case SetSoundOptionsCode:
      if (const auto* r = as<SoundOptionsMessage>(m)) sounds_.setOptions(r->first);
      return;
    case RefuseKeyCode:
      sounds_.refuse();
      return;
    case KeyClickCode:
      sounds_.click();
      return;
    case SetKeyRepeatCode:
      if (const auto* r = as<KeyRepeatMessage>(m)) setKeyRepeat(r->identity, r->key, r->enabled != 0, r->interval);
      return;
    case SetChordsCode:
      if (const auto* r = as<WindowFlagMessage>(m)) {
        if (WindowRecord* record = findWindow(r->identity)) record->takesChords = r->flag != 0;
      }
      return;
    case SetPopupHelpCode:
      if (const auto* r = as<WordMessage>(m)) keys_.setPopupHelp(r->value != 0);
      return;
    case SendKeyCode:
      if (const auto* r = as<WordMessage>(m)) sendKey(r->value);
      return;
    case SetLanguageCode:
      if (const auto* r = as<WordMessage>(m)) setLanguage(r->value);
      return;
    case ShutdownCode:
      shutdown();
      return;
    default:
      return;
  }
}

// The pane of that identity, or else the topmost overlay of it.
WindowRecord* GroupManager::findWindow(const WindowIdentity& identity) {
  if (WindowRecord* pane = panes_.find(identity)) return pane;
  return overlays_.find(identity);
}

void GroupManager::setKeyRepeat(const WindowIdentity& identity, std::uint32_t key, bool enabled,
                                std::uint32_t intervalMs) {
  const int row = keyMapRow(static_cast<std::int32_t>(key));
  WindowRecord* record = findWindow(identity);
  if (record != nullptr && row >= 0) record->repeats[static_cast<std::size_t>(row)] = {true, enabled, intervalMs};
}

// The top overlay's window has changed its look: it is drawn again.
void GroupManager::windowChanged(const ManagedWindow* window) {
  if (WindowRecord* top = overlays_.top(); top != nullptr && top->window.get() == window) top->dirty = true;
  composer_.requestRedraw(RedrawNow);
}

// ---- Providers and start-up ----

void GroupManager::providerNotified(std::uint32_t component, QueueId provider) {
  if (provider == QueueId::none()) return;  // the component has no provider (any more)
  switch (component) {
    case DataStorageId:
      if (display_.exists()) {
        display_.reapplySettings();
        composer_.requestRedraw(RedrawNow);
      }
      composer_.settingsChanged();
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
      pageMenu_.serverPresent();
      break;
    case EventGeneratorId:
      timers_.startTick(kTickPeriodMs);
      break;
    default:
      break;
  }
  if (modeServerPresent_ && storePresent_ && !providersTold_) {
    providersTold_ = true;
    if (ports_.windowTable != nullptr) {
      for (std::uint32_t present : {GraphicsId, DataStorageId, GroupManagerId}) {
        ports_.windowTable->providerPresent(present);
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
  display_.create();
  if (ports_.modes != nullptr) ports_.modes->loadModes(panes_.store(), language_);
  closeAllWindows(false);
  showStartPage();
}

// The page the start mode shows: the stored page, with the test screen of the factory test
// modes over it, or the factory test sequencer's page.
void GroupManager::showStartPage() {
  DataStorage& store = panes_.store();
  std::int32_t mode = 0;
  std::int32_t page = 0;
  panes_.lastShown(mode, page);
  switch (startMode_) {
    case StartMode::FactoryTest: {
      // The factory test sequencer's page; the stored page stays the one shown next time.
      const std::int32_t group = store.currentGroup();
      std::int32_t value = -1;
      const bool hadValue = group >= 0 && store.groupValue(group, value) == StorageOk;
      setLayout(ModeIds::FactoryTest, ModeIds::FactoryTestPage);
      store.setCurrentGroup(group);
      if (hadValue) store.setGroupValue(group, value);
      break;
    }
    case StartMode::LcdTest:
      setLayout(mode, page);
      openWindow(WindowIds::DisplayTest);
      break;
    case StartMode::TuningTest:
      setLayout(mode, page);
      openWindow(WindowIds::SonarTest);
      break;
    default:
      display_.reapplySettings();
      setLayout(mode, page);
      break;
  }
}

void GroupManager::loadSettings() {
  DataStorage& ds = panes_.store();
  SharedArray<std::uint8_t> bytes;
  if (ds.read(kSoundRecord, 0, bytes) == StorageOk && bytes.size() >= 2) {
    sounds_.setSwitches(bytes[0] != 0, bytes[1] != 0);
  }
  if (ds.read(kPopupHelpRecord, 0, bytes) == StorageOk && bytes.size() >= 1) {
    keys_.setPopupHelp(bytes[0] != 0);
  }
  if (ds.read(kLanguageRecord, 0, bytes) == StorageOk && bytes.size() >= 4) {
    language_ = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  }
}

void GroupManager::refreshAll() {
  if (display_.exists()) composer_.requestRedraw(RedrawNow);
  composer_.settingsChanged();
  if (display_.exists()) display_.reapplySettings();
}

void GroupManager::setLanguage(std::uint32_t language) {
  language_ = language;
  pageMenu_.closeMenus(ownQueue_);
  if (ports_.windowTable != nullptr) ports_.windowTable->writeDefaultConfiguration(true);
  GroupManagerClient(ownQueue_, ownQueue_).startInterface();
}

// The power-off sequence: PWR held for a second, the window's Exit or close, or a request.
void GroupManager::shutdown() {
  keys_.poweredOff();
  pageMenu_.closeMenus(ownQueue_);
  closeAllWindows(false);
  timers_.stopAll();
  panes_.store().save();
  if (ports_.shell != nullptr) ports_.shell->requestExit();
}

// ---- Pages and windows ----

void GroupManager::setLayout(std::int32_t mode, std::int32_t page) {
  if (!panes_.show(mode, page)) return;  // a page without panes changes nothing
  pageMenu_.rebuild();
  composer_.requestRedraw(RedrawNow);
}

void GroupManager::openWindow(const WindowIdentity& identity) {
  // The factory test page keeps two dialogs shut.
  if (factoryTestShown() &&
      (identity == WindowIds::FactoryBlockedFirst || identity == WindowIds::FactoryBlockedSecond)) {
    return;
  }
  if (overlays_.open(identity)) composer_.requestRedraw(RedrawNow);
}

void GroupManager::closeWindow(const WindowIdentity& identity) {
  if (overlays_.close(identity)) composer_.requestRedraw(RedrawNow);
}

void GroupManager::closeAllWindows(bool keepArrowsOnly) {
  if (overlays_.closeAll(keepArrowsOnly)) composer_.requestRedraw(RedrawNow);
}

// Pane selection starts over the panes alone: the overlays close, but those that take only the
// arrows.
void GroupManager::selectPanes(PaneGroup::Choice choice, const ManagedWindow* window) {
  closeAllWindows(true);
  afterSelection(selection_.begin(choice, window));
}

void GroupManager::afterSelection(PaneSelection::Outcome outcome) {
  switch (outcome) {
    case PaneSelection::Outcome::OpenCustomizeDialog:
      openWindow(WindowIds::CustomizeDialog);
      return;
    case PaneSelection::Outcome::ShowPageAgain:
      setLayout(panes_.mode(), panes_.page());
      return;
    case PaneSelection::Outcome::Nothing:
      return;
  }
}

// ---- Where the keys go ----

bool GroupManager::anyShown() const { return overlays_.count() > 0 || panes_.anyWindow(); }

bool GroupManager::factoryTestShown() const { return panes_.mode() == ModeIds::FactoryTest; }

// The overlay that takes the key, or else the selected pane (pane 0 when none is).
const WindowRecord* GroupManager::keyTarget(std::uint32_t code) {
  if (const WindowRecord* overlay = overlays_.keyTarget(code)) return overlay;
  return panes_.keyTarget();
}

// While panes are being chosen (and no overlay is open) the keys move the selection; otherwise a
// key goes to its target window.
void GroupManager::sendKey(std::uint32_t code) {
  if (selection_.active() && overlays_.count() == 0) {
    afterSelection(selection_.key(code));
    return;
  }
  if (const WindowRecord* target = keyTarget(code)) target->deliver(code);
}

// ---- The task ----

void groupManagerEntry(void* argument) {
  GroupManager& manager = groupManager();
  GroupManager::Ports ports;
  if (argument != nullptr) ports = *static_cast<const GroupManager::Ports*>(argument);
  // The power-off ends the program through the device's shell unless the ports name another.
  if (ports.shell == nullptr && Kernel::exists()) ports.shell = &Kernel::instance().shell();
  manager.setPorts(ports);
  // Kept for the life of the process, like the unit's static queue.
  auto* queue = new MessageQueue;
  manager.start(*queue);
  componentDirectory().registerProvider(GroupManagerId, kServerKind, queue->id(), {1, 0, 0});
  manager.run();
}

}  // namespace r50

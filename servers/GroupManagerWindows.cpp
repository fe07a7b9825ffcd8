// The group manager's windows: the panes of a stored page, the overlay stack with the alarm
// pop-up on top, the key target and the delivery of window events.
#include <utility>

#include "graphics/GraphicsRegistry.h"
#include "servers/GroupManager.h"
#include "servers/PaneElement.h"
#include "storage/DataStorage.h"

namespace r50 {

namespace {

constexpr std::uint32_t kAlarmCategory = 2;
// Overlays of this category take only the arrows, ENT and EXIT.
constexpr std::uint32_t kArrowsCategory = 3;

bool isCustomizable(const WindowIdentity& identity) {
  return identity.id == 1005 || (identity.id >= 2000 && identity.id <= 2006);
}

}  // namespace

SharedHandle<ManagedWindow> GroupManager::makeWindow(const WindowIdentity& identity, const WindowRecord& place) {
  SharedHandle<ManagedWindow> window;
  if (wiring_.windows == nullptr || identity.empty()) return window;
  const WindowPlace where{place.x, place.y, place.width, place.height};
  if (wiring_.windows->make(identity, where, ownQueue_, window) != 0) window.reset();
  return window;
}

void GroupManager::deliver(std::uint32_t event, const WindowRecord* record) {
  if (record == nullptr || !record->window) return;
  // Held while the window acts, whatever it asks for meanwhile.
  const SharedHandle<ManagedWindow> window = record->window;
  window->dispatch(event);
}

// A window the manager is done with is told so, then let go; the record holding it is cleared
// first, so that no table of the manager names it any more.
void GroupManager::retire(WindowRecord& record) {
  SharedHandle<ManagedWindow> window = std::move(record.window);
  record = WindowRecord{};
  if (window) window->deactivate();
}

bool GroupManager::anyWindowShown() const {
  if (overlayCount_ > 0) return true;
  for (int i = 0; i < paneCount_; ++i) {
    if (panes_[static_cast<std::size_t>(i)].window) return true;
  }
  return false;
}

GroupManager::WindowRecord* GroupManager::findOverlay(const WindowIdentity& identity) {
  for (int i = overlayCount_ - 1; i >= 0; --i) {
    if (overlays_[static_cast<std::size_t>(i)].identity == identity) return &overlays_[static_cast<std::size_t>(i)];
  }
  return nullptr;
}

GroupManager::WindowRecord* GroupManager::findRecord(const WindowIdentity& identity, bool panesFirst) {
  if (panesFirst) {
    for (int i = 0; i < paneCount_; ++i) {
      WindowRecord& pane = panes_[static_cast<std::size_t>(i)];
      if (!pane.empty && pane.identity == identity) return &pane;
    }
  }
  return findOverlay(identity);
}

// The window a key goes to: the topmost overlay that takes keys (an alarm pop-up only EXIT,
// letting the others through to the windows under it; an arrows-only overlay only the arrows,
// ENT and EXIT, the others going to the pane), else the selected pane, else pane 0.
GroupManager::WindowRecord* GroupManager::keyTarget(std::uint32_t code) {
  const bool exitKey = code == WindowEvent::ExitPressed || code == WindowEvent::ExitReleased;
  for (int i = overlayCount_ - 1; i >= 0; --i) {
    WindowRecord& overlay = overlays_[static_cast<std::size_t>(i)];
    if (!overlay.takesKeys) continue;
    if (overlay.identity.category == kArrowsCategory) {
      if (code >= WindowEvent::UpPressed && code <= WindowEvent::ExitReleased) return &overlay;
      break;
    }
    if (overlay.identity.category != kAlarmCategory || exitKey) return &overlay;
  }
  const int index = selected_ >= 0 ? selected_ : 0;
  return index < paneCount_ ? &panes_[static_cast<std::size_t>(index)] : nullptr;
}

// ---- Layouts ----

void GroupManager::closePanes() {
  for (int i = 0; i < paneCount_; ++i) retire(panes_[static_cast<std::size_t>(i)]);
  paneCount_ = 0;
  selected_ = -1;
}

void GroupManager::setLayout(std::int32_t mode, std::int32_t page) {
  DataStorage& ds = store();
  int count = ds.elementCount(mode, page);
  if (count <= 0) return;  // a page without panes changes nothing
  if (count > kMaxPanes) count = kMaxPanes;
  modeId_ = mode;
  pageId_ = page;
  closePanes();
  for (int i = 0; i < count; ++i) {
    StorageElement element;
    ds.readElement(mode, page, i, element);
    const PaneElement stored = PaneElement::decode(element);
    WindowRecord& pane = panes_[static_cast<std::size_t>(i)];
    pane = WindowRecord{};
    pane.identity = stored.identity;
    pane.x = static_cast<std::int16_t>(stored.x);
    pane.y = static_cast<std::int16_t>(stored.y);
    pane.width = static_cast<std::int16_t>(stored.width);
    pane.height = static_cast<std::int16_t>(stored.height);
    pane.value = stored.value;
    pane.empty = stored.identity.empty();
    pane.selectable = stored.selectable();
    pane.customizable = !pane.empty && isCustomizable(stored.identity);
    pane.shown = true;
    pane.window = makeWindow(stored.identity, pane);
    pane.takesKeys = static_cast<bool>(pane.window);
    paneCount_ = static_cast<std::int16_t>(i + 1);
  }
  // Activated once every pane has its record, so that their first requests find them.
  for (int i = 0; i < paneCount_; ++i) deliver(WindowEvent::Activate, &panes_[static_cast<std::size_t>(i)]);

  std::uint16_t stored = 0xFFFF;
  ds.itemAttributeA(mode, page, stored);
  if (stored < paneCount_ && panes_[stored].selectable) {
    selected_ = static_cast<std::int16_t>(stored);
  } else {
    selected_ = -1;
    for (int i = 0; i < paneCount_; ++i) {
      if (panes_[static_cast<std::size_t>(i)].selectable) {
        selected_ = static_cast<std::int16_t>(i);
        break;
      }
    }
    storeSelection();
  }
  ds.setCurrentGroup(mode);
  ds.setGroupValue(mode, page);
  ds.save();
  rebuildPageMenu();
  requestRedraw(0);
}

void GroupManager::storeSelection() {
  if (modeId_ < 0 || pageId_ < 0) return;
  store().setItemAttributeA(modeId_, pageId_, static_cast<std::uint16_t>(selected_));
}

// ---- Overlays ----

void GroupManager::openWindow(const WindowIdentity& identity) {
  if (modeId_ == 6 && (identity == WindowIdentity{1, 8, 12} || identity == WindowIdentity{1, 8, 2011})) return;
  WindowRecord record;
  record.identity = identity;
  record.window = makeWindow(identity, record);
  if (!record.window) return;  // an identity with no window opens nothing
  record.covers = record.window->coversScreen();
  SharedHandle<ManagedWindow> window = record.window;
  if (!placeOverlay(std::move(record))) return;
  window->dispatch(WindowEvent::Activate);
  requestRedraw(0);
}

void GroupManager::windowOpened(const WindowIdentity& identity, const SharedHandle<ManagedWindow>& window,
                                bool covers) {
  if (!window) return;
  WindowRecord record;
  record.identity = identity;
  record.window = window;
  record.covers = covers;
  if (!placeOverlay(std::move(record))) {
    window->deactivate();
    return;
  }
  window->dispatch(WindowEvent::Activate);
  requestRedraw(0);
}

// Puts a new overlay in the stack. An alarm pop-up stays on top: a window opened under it goes
// below it, a new alarm replaces it. The last slot is kept for an alarm. False when the stack
// has no room (the window is refused).
bool GroupManager::placeOverlay(WindowRecord&& record) {
  record.x = 0;
  record.y = 0;
  record.width = kScreenSize;
  record.height = kScreenSize;
  record.takesKeys = true;
  record.shown = true;
  record.dirty = true;
  record.empty = false;
  const bool alarm = record.identity.category == kAlarmCategory;
  const bool alarmOnTop =
      overlayCount_ > 0 && overlays_[static_cast<std::size_t>(overlayCount_ - 1)].identity.category == kAlarmCategory;
  if (alarm && alarmOnTop) {
    WindowRecord& top = overlays_[static_cast<std::size_t>(overlayCount_ - 1)];
    WindowRecord old = std::move(top);
    top = std::move(record);
    retire(old);
    ++overlaysOpened_;
    return true;
  }
  if (overlayCount_ >= (alarm ? kMaxOverlays : kMaxOverlays - 1)) return false;
  if (alarmOnTop) {
    const int under = overlayCount_ - 1;
    overlays_[static_cast<std::size_t>(overlayCount_)] = std::move(overlays_[static_cast<std::size_t>(under)]);
    overlays_[static_cast<std::size_t>(under)] = std::move(record);
  } else {
    overlays_[static_cast<std::size_t>(overlayCount_)] = std::move(record);
    if (alarm && displayClient_) {
      lightBeforeAlarm_ = graphics().getLight();
      graphics().setLight(1);
    }
  }
  ++overlayCount_;
  ++overlaysOpened_;
  return true;
}

void GroupManager::closeWindow(const WindowIdentity& identity) {
  for (int i = overlayCount_ - 1; i >= 0; --i) {
    if (!(overlays_[static_cast<std::size_t>(i)].identity == identity)) continue;
    WindowRecord closing = std::move(overlays_[static_cast<std::size_t>(i)]);
    for (int j = i; j + 1 < overlayCount_; ++j) {
      overlays_[static_cast<std::size_t>(j)] = std::move(overlays_[static_cast<std::size_t>(j + 1)]);
    }
    overlays_[static_cast<std::size_t>(overlayCount_ - 1)] = WindowRecord{};
    --overlayCount_;
    if (closing.identity.category == kAlarmCategory && displayClient_) graphics().setLight(lightBeforeAlarm_);
    retire(closing);
    requestRedraw(0);
    return;
  }
}

// Removes every overlay (but those of category 3 when asked to keep them), top first.
void GroupManager::closeAllWindows(bool keepCategory3) {
  std::int16_t kept = 0;
  std::array<WindowRecord, kMaxOverlays> closing{};
  int closingCount = 0;
  for (int i = 0; i < overlayCount_; ++i) {
    WindowRecord& overlay = overlays_[static_cast<std::size_t>(i)];
    if (keepCategory3 && overlay.identity.category == kArrowsCategory) {
      if (kept != i) overlays_[static_cast<std::size_t>(kept)] = std::move(overlay);
      ++kept;
    } else {
      closing[static_cast<std::size_t>(closingCount++)] = std::move(overlay);
    }
  }
  for (int i = kept; i < overlayCount_; ++i) overlays_[static_cast<std::size_t>(i)] = WindowRecord{};
  const bool changed = closingCount > 0;
  overlayCount_ = kept;
  for (int i = closingCount - 1; i >= 0; --i) {
    WindowRecord& record = closing[static_cast<std::size_t>(i)];
    if (record.identity.category == kAlarmCategory && displayClient_) graphics().setLight(lightBeforeAlarm_);
    retire(record);
  }
  if (changed) requestRedraw(0);
}

}  // namespace r50

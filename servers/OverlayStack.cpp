/*
 * Keeps up to kMaxOverlays full-screen overlay records in a fixed array, index 0 at the bottom and
 * count_ marking the end, with an alarm pop-up held in the top slot. open and adopt both build a
 * record and pass it to place, which sets its geometry and slot, and only then send Activate.
 * close and closeAll compact the array and hand each removed record to closing, which retires it
 * once the array is consistent again. find and keyTarget scan from the top down, so the topmost
 * match wins.
 */
#include "servers/OverlayStack.h"

#include <utility>

#include "servers/DisplayClient.h"
#include "servers/WindowEvent.h"

namespace r50 {

void OverlayStack::attach(WindowMaker* maker, QueueId owner) {
  maker_ = maker;
  owner_ = owner;
}

bool OverlayStack::open(const WindowIdentity& identity) {
  WindowRecord record;
  record.identity = identity;
  // The window is made before any slot is taken, so an identity without a window never enters the
  // stack.
  record.window = makeWindow(maker_, identity, record, owner_);
  if (!record.window) return false;
  record.covers = record.window->coversScreen();
  // place moves the record into the array, so the window is reached through this copy afterwards.
  const SharedHandle<ManagedWindow> window = record.window;
  if (!place(record)) return false;
  window->dispatch(WindowEvent::Activate);
  return true;
}

bool OverlayStack::adopt(const WindowIdentity& identity, const SharedHandle<ManagedWindow>& window, bool covers) {
  if (!window) return false;
  WindowRecord record;
  record.identity = identity;
  record.window = window;
  record.covers = covers;
  if (!place(record)) {
    window->deactivate();
    return false;
  }
  window->dispatch(WindowEvent::Activate);
  return true;
}

bool OverlayStack::alarmOnTop() const {
  return count_ > 0 && at(count_ - 1).identity.category == WindowCategory::AlarmPopup;
}

// Puts a new overlay (a full-screen record that takes keys) in the stack. The last slot is kept
// for an alarm. False when the stack has no room: the window is refused.
bool OverlayStack::place(WindowRecord& record) {
  record.x = 0;
  record.y = 0;
  record.width = WindowRecord::kScreenSize;
  record.height = WindowRecord::kScreenSize;
  record.takesKeys = true;
  record.shown = true;
  record.dirty = true;
  record.empty = false;
  const bool alarm = record.identity.category == WindowCategory::AlarmPopup;
  // A new alarm takes over the slot of the alarm showing; the old one is retired directly rather
  // than through closing, so alarmClosed is not called, the light stays on and count_ does not
  // change.
  if (alarm && alarmOnTop()) {
    WindowRecord& top = at(count_ - 1);
    WindowRecord old = std::move(top);
    top = std::move(record);
    old.retire();
    ++opened_;
    return true;
  }
  // Ordinary windows may fill only kMaxOverlays - 1 slots: with 14 of them open, a new window is
  // refused but an alarm still fits in the fifteenth.
  if (count_ >= (alarm ? kMaxOverlays : kMaxOverlays - 1)) return false;
  // Under an alarm the new record goes one slot below it, e.g. count_ 3 with the alarm at 2: the
  // alarm moves to 3, the new record goes to 2, count_ becomes 4.
  if (alarmOnTop()) {
    at(count_) = std::move(at(count_ - 1));
    at(count_ - 1) = std::move(record);
  } else {
    at(count_) = std::move(record);
    // alarmShown is called only when an alarm enters a stack without one, pairing with the single
    // alarmClosed when it leaves.
    if (alarm) display_.alarmShown();
  }
  ++count_;
  ++opened_;
  return true;
}

// An overlay taken out of the stack: an alarm pop-up gives back the light, and the window is let
// go.
void OverlayStack::closing(WindowRecord& record) {
  if (record.identity.category == WindowCategory::AlarmPopup) display_.alarmClosed();
  record.retire();
}

bool OverlayStack::close(const WindowIdentity& identity) {
  // The search starts at the top, so of two overlays with the same identity the upper one goes;
  // those above it shift down and the freed top slot is reset.
  for (int i = count_ - 1; i >= 0; --i) {
    if (!(at(i).identity == identity)) continue;
    WindowRecord leaving = std::move(at(i));
    for (int j = i; j + 1 < count_; ++j) at(j) = std::move(at(j + 1));
    at(count_ - 1) = WindowRecord{};
    --count_;
    // The record is retired only after the stack is consistent again.
    closing(leaving);
    return true;
  }
  return false;
}

bool OverlayStack::closeAll(bool keepArrowsOnly) {
  std::int16_t kept = 0;
  // Removed records are gathered bottom to top and closed in reverse, so the topmost goes first;
  // kept arrows-only overlays slide down in their original order.
  std::array<WindowRecord, kMaxOverlays> leaving{};
  int leavingCount = 0;
  for (int i = 0; i < count_; ++i) {
    WindowRecord& overlay = at(i);
    if (keepArrowsOnly && overlay.identity.category == WindowCategory::ArrowsOnly) {
      if (kept != i) at(kept) = std::move(overlay);
      ++kept;
    } else {
      leaving[static_cast<std::size_t>(leavingCount++)] = std::move(overlay);
    }
  }
  for (int i = kept; i < count_; ++i) at(i) = WindowRecord{};
  count_ = kept;
  for (int i = leavingCount - 1; i >= 0; --i) closing(leaving[static_cast<std::size_t>(i)]);
  return leavingCount > 0;
}

WindowRecord* OverlayStack::find(const WindowIdentity& identity) {
  for (int i = count_ - 1; i >= 0; --i) {
    if (at(i).identity == identity) return &at(i);
  }
  return nullptr;
}

void OverlayStack::setTakesKeys(bool takesKeys) {
  for (int i = 0; i < count_; ++i) at(i).takesKeys = takesKeys;
}

WindowRecord* OverlayStack::keyTarget(std::uint32_t code) {
  const bool exitKey = code == WindowEvent::ExitPressed || code == WindowEvent::ExitReleased;
  for (int i = count_ - 1; i >= 0; --i) {
    WindowRecord& overlay = at(i);
    if (!overlay.takesKeys) continue;
    // An arrows-only overlay ends the search either way: codes outside UpPressed..ExitReleased go
    // to the panes, never to overlays beneath it.
    if (overlay.identity.category == WindowCategory::ArrowsOnly) {
      if (code >= WindowEvent::UpPressed && code <= WindowEvent::ExitReleased) return &overlay;
      return nullptr;
    }
    // An alarm pop-up catches only the EXIT codes; any other code passes on to the overlays under
    // it.
    if (overlay.identity.category != WindowCategory::AlarmPopup || exitKey) return &overlay;
  }
  return nullptr;
}

}  // namespace r50

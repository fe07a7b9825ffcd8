#pragma once

#include <array>
#include <cstdint>

#include "servers/WindowRecord.h"

namespace r50 {

class DisplayClient;

// The overlays over the panes (menus, dialogs, message boxes, alarm pop-ups), index 0 at the
// bottom. An alarm pop-up stays on top: a window opened under it goes below it, and a new alarm
// replaces it; the light is switched on while an alarm shows and given back when it closes.
class OverlayStack {
 public:
  static constexpr int kMaxOverlays = 15;

  explicit OverlayStack(DisplayClient& display) : display_(display) {}

  // The window maker (null: no window opens) and the manager's queue the windows answer to.
  void attach(WindowMaker* maker, QueueId owner);

  std::int16_t count() const { return count_; }
  WindowRecord& at(int index) { return records_[static_cast<std::size_t>(index)]; }
  const WindowRecord& at(int index) const { return records_[static_cast<std::size_t>(index)]; }
  // Overlays put on the screen since the manager started.
  std::uint32_t opened() const { return opened_; }

  // Opens the window of `identity` and activates it; false when the identity has no window or
  // the stack has no room.
  bool open(const WindowIdentity& identity);
  // Takes a window that another window made and activates it; false when the stack has no room,
  // and the window is then told it is done with.
  bool adopt(const WindowIdentity& identity, const SharedHandle<ManagedWindow>& window, bool covers);
  // Removes the topmost overlay of that identity; false when none is open.
  bool close(const WindowIdentity& identity);
  // Removes every overlay, top first, but those that take only the arrows when `keepArrowsOnly`;
  // false when none was removed.
  bool closeAll(bool keepArrowsOnly);

  // The topmost overlay of that identity, or null.
  WindowRecord* find(const WindowIdentity& identity);
  // The top overlay, or null.
  WindowRecord* top() { return count_ > 0 ? &at(count_ - 1) : nullptr; }
  // Every overlay takes keys, or none does.
  void setTakesKeys(bool takesKeys);
  // The overlay a key's window code goes to, or null when it goes to the panes: the topmost
  // overlay that takes keys (an alarm pop-up only EXIT, letting the others through to the
  // windows under it; an arrows-only overlay the arrows, ENT and EXIT, the others going to the
  // panes).
  WindowRecord* keyTarget(std::uint32_t code);

 private:
  bool place(WindowRecord& record);
  bool alarmOnTop() const;
  void closing(WindowRecord& record);

  DisplayClient& display_;
  WindowMaker* maker_ = nullptr;
  QueueId owner_ = QueueId::none();
  std::array<WindowRecord, kMaxOverlays> records_{};
  std::int16_t count_ = 0;
  std::uint32_t opened_ = 0;
};

}  // namespace r50

#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "foundation/SharedHandle.h"
#include "kernel/QueueId.h"
#include "servers/KeyMap.h"
#include "servers/ManagedWindow.h"
#include "servers/WindowIdentity.h"

namespace r50 {

// A held key's repeat, as a window asked for it.
struct KeyRepeat {
  bool present = false;
  bool enabled = false;
  std::uint32_t intervalMs = 0;
};

// A pane of the page shown or an overlay, as the group manager keeps it: the window, where it
// sits, and what the manager knows of its keys and its drawing.
struct WindowRecord {
  // An overlay always covers the whole square screen.
  static constexpr std::int16_t kScreenSize = 320;

  SharedHandle<ManagedWindow> window;
  WindowIdentity identity;
  std::int16_t x = 0, y = 0, width = kScreenSize, height = kScreenSize;
  std::uint16_t value = 0;
  bool selectable = false;
  bool customizable = false;
  bool empty = true;
  bool takesKeys = false;
  bool dirty = false;
  bool takesChords = false;
  bool covers = false;
  bool shown = false;
  std::array<KeyRepeat, kKeyMapRows> repeats{};

  // The repeat of the key in key map row `row`, when the window asked for one and left it on.
  const KeyRepeat* repeatOf(int row) const {
    if (row < 0) return nullptr;
    const KeyRepeat& repeat = repeats[static_cast<std::size_t>(row)];
    return repeat.present && repeat.enabled ? &repeat : nullptr;
  }

  // Hands a window event to the window (nothing for a record without one). The window is held
  // while it acts, whatever it asks for meanwhile.
  void deliver(std::uint32_t event) const {
    if (!window) return;
    const SharedHandle<ManagedWindow> held = window;
    held->dispatch(event);
  }

  // The manager is done with the window: the record is cleared first, so that no table of the
  // manager names it any more, then the window is told so and let go.
  void retire() {
    SharedHandle<ManagedWindow> leaving = std::move(window);
    *this = WindowRecord{};
    if (leaving) leaving->deactivate();
  }
};

// The window of `identity`, made by `maker` at `record`'s place and answering to the manager's
// queue `owner`; empty for an empty identity, without a maker, or for an identity with no
// window class.
inline SharedHandle<ManagedWindow> makeWindow(WindowMaker* maker, const WindowIdentity& identity,
                                              const WindowRecord& record, QueueId owner) {
  SharedHandle<ManagedWindow> window;
  if (maker == nullptr || identity.empty()) return window;
  const WindowPlace where{record.x, record.y, record.width, record.height};
  if (maker->make(identity, where, owner, window) != 0) window.reset();
  return window;
}

}  // namespace r50

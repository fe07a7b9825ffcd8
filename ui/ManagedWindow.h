#pragma once

#include <cstdint>

#include "foundation/SharedHandle.h"
#include "kernel/QueueId.h"
#include "ui/WindowIdentity.h"

namespace r50 {

// A window as the group manager sees it. The manager never calls into a window but through its
// single message entry, `dispatch`, which takes the window's lock, acts on the event and releases
// the lock. The window answers with requests to the manager's queue.
class ManagedWindow {
 public:
  virtual ~ManagedWindow() = default;
  virtual void dispatch(std::uint32_t event) = 0;
  virtual WindowIdentity identity() const = 0;
  // The manager takes the window off the screen for good (closes the overlay, replaces the
  // pane): the window leaves the event generator, whose subscriber list holds it by a counted
  // handle and would otherwise keep it alive and notified. Call it before letting go.
  virtual void deactivate() {}
};

// Where a pane or overlay sits on the screen, in pixels.
struct WindowPlace {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t width = 320;
  std::int16_t height = 320;
};

// Makes the window of an identity for the group manager, placed where the manager puts it and
// answering to the manager's queue `owner`. Returns 0 and the window, or 4 (and nothing) for an
// identity with no window class.
class WindowMaker {
 public:
  virtual ~WindowMaker() = default;
  virtual std::uint32_t make(const WindowIdentity& identity, const WindowPlace& place, QueueId owner,
                             SharedHandle<ManagedWindow>& window) = 0;
};

}  // namespace r50

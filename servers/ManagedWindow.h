#pragma once

#include <cstdint>

#include "foundation/SharedHandle.h"
#include "kernel/QueueId.h"
#include "servers/WindowIdentity.h"

namespace r50 {

// A window as the group manager sees it. The manager never calls into a window but through its
// single message entry, `dispatch`, which takes the window's lock, acts on the event and releases
// the lock. The window answers with requests to the manager's queue.
class ManagedWindow {
 public:
  virtual ~ManagedWindow() = default;
  virtual void dispatch(std::uint32_t event) = 0;
  virtual WindowIdentity identity() const = 0;
  // The manager is done with the window (closed, or its layout replaced): it leaves the event
  // generator, whose subscriber list holds it by a counted handle and would otherwise keep it
  // alive and notified, and stops whatever else activation started. The manager lets go of it
  // right after.
  virtual void deactivate() {}
  // Whether the window hides everything under it (a full-screen window): the panes under a
  // covering overlay are not drawn.
  virtual bool coversScreen() const { return false; }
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

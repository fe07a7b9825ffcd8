#pragma once

#include <cstdint>

#include "foundation/SharedHandle.h"
#include "kernel/ComponentId.h"
#include "kernel/Message.h"
#include "kernel/QueueId.h"
#include "ui/ManagedWindow.h"
#include "ui/WindowHandle.h"
#include "ui/WindowIdentity.h"

namespace r50 {

// Codes of the group manager's requests (component 11) that windows and the window table send.
namespace WindowRequest {
inline constexpr std::uint16_t StartInterface = 0;
inline constexpr std::uint16_t OpenWindow = 2;
inline constexpr std::uint16_t WindowOpened = 3;
inline constexpr std::uint16_t CloseWindow = 4;
inline constexpr std::uint16_t RequestRedraw = 10;
inline constexpr std::uint16_t RefuseKey = 12;
inline constexpr std::uint16_t SetKeyRepeat = 14;
inline constexpr std::uint16_t WindowChanged = 22;
}  // namespace WindowRequest

// How long a request may wait for room in the group manager's queue.
inline constexpr std::int32_t kWindowRequestTimeoutMs = 12000;

// A request to the group manager naming its sender: the queue the window answers to. The
// requests without arguments (StartInterface, RefuseKey) are this class itself.
class WindowRequestMessage : public Message {
 public:
  WindowRequestMessage(std::uint16_t operation, QueueId from) : Message(GroupManagerId, operation), sender(from) {}
  QueueId sender;
};

// OpenWindow and CloseWindow.
class WindowIdentityRequest final : public WindowRequestMessage {
 public:
  WindowIdentityRequest(std::uint16_t operation, QueueId from, const WindowIdentity& window)
      : WindowRequestMessage(operation, from), identity(window) {}
  WindowIdentity identity;
};

// RequestRedraw: the reason 0 asks for a composition at once.
class RedrawRequest final : public WindowRequestMessage {
 public:
  RedrawRequest(QueueId from, std::uint32_t why) : WindowRequestMessage(WindowRequest::RequestRedraw, from), reason(why) {}
  std::uint32_t reason;
};

// SetKeyRepeat: a held key of the window repeats every `interval` ms.
class KeyRepeatRequest final : public WindowRequestMessage {
 public:
  KeyRepeatRequest(QueueId from, const WindowIdentity& window, std::uint32_t keyCode, std::uint8_t on,
                   std::uint32_t ms)
      : WindowRequestMessage(WindowRequest::SetKeyRepeat, from), identity(window), key(keyCode), enabled(on),
        interval(ms) {}
  WindowIdentity identity;
  std::uint32_t key;
  std::uint8_t enabled;
  std::uint32_t interval;
};

// WindowChanged: the window's look changed; the manager redraws it when it is on top.
class WindowChangedRequest final : public WindowRequestMessage {
 public:
  WindowChangedRequest(QueueId from, WindowHandle which, std::uint32_t what)
      : WindowRequestMessage(WindowRequest::WindowChanged, from), handle(which), flag(what) {}
  WindowHandle handle;
  std::uint32_t flag;
};

// WindowOpened: a window made by another window (a message box, a test screen) goes on top of
// the overlay stack. The message holds the window until the manager takes it.
class WindowOpenedRequest final : public WindowRequestMessage {
 public:
  WindowOpenedRequest(QueueId from, const WindowIdentity& id, WindowHandle which,
                      SharedHandle<ManagedWindow> object, std::uint8_t covers)
      : WindowRequestMessage(WindowRequest::WindowOpened, from), identity(id), handle(which),
        window(std::move(object)), fullScreen(covers) {}
  WindowIdentity identity;
  WindowHandle handle;
  SharedHandle<ManagedWindow> window;
  std::uint8_t fullScreen;
};

// Posts a request to the group manager's queue; the result is not looked at by windows.
std::uint32_t postWindowRequest(QueueId groupManager, const SharedHandle<Message>& request);

}  // namespace r50

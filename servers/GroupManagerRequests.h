#pragma once

#include <cstdint>
#include <utility>

#include "foundation/SharedHandle.h"
#include "kernel/ComponentId.h"
#include "kernel/Message.h"
#include "kernel/QueueId.h"
#include "servers/ManagedWindow.h"
#include "servers/WindowIdentity.h"

namespace r50 {

// The group manager's requests (component 11). Windows, menus and servers post them to the
// manager's queue; the manager acts on them in order, after the sender has gone on.
enum GroupManagerCode : std::uint16_t {
  StartInterfaceCode = 0,
  SetLayoutCode = 1,
  OpenWindowCode = 2,
  WindowOpenedCode = 3,
  CloseWindowCode = 4,
  CloseAllWindowsCode = 5,
  SetWindowKeysCode = 6,
  SetAllWindowKeysCode = 7,
  SelectPaneCode = 8,
  SelectPaneToCustomizeCode = 9,
  RequestRedrawCode = 10,
  SetSoundOptionsCode = 11,
  RefuseKeyCode = 12,
  RefreshAllCode = 13,
  SetKeyRepeatCode = 14,
  SetChordsCode = 15,
  SetPopupHelpCode = 16,
  SendKeyCode = 17,
  ShutdownCode = 18,
  SetLanguageCode = 19,
  KeyClickCode = 20,
  NextPaneCode = 21,
  WindowChangedCode = 22,
  RebuildPageMenuCode = 23,
};
inline constexpr std::uint16_t kGroupManagerCodes = 24;

// When a RequestRedraw is to be composed: at once; once the keys waiting have been worked off
// (a ping); or within the next 200 ms, together with every other request of the kind.
enum RedrawReason : std::uint32_t {
  RedrawNow = 0,
  RedrawWhenKeysIdle = 1,
  RedrawCoalesced = 2,
};

// Every request names the queue it comes from (none when the sender has no queue). Requests
// without arguments are this class itself; the manager accepts any message of their code, so
// a host that sends a bare Message (the window's Exit) is understood too.
class GroupManagerRequest : public Message {
 public:
  GroupManagerRequest(std::uint16_t operation, QueueId from) : Message(GroupManagerId, operation), sender(from) {}
  QueueId sender;
};

// SetLayout: show page `page` of mode `mode` (storage group and item of the page configuration).
class SetLayoutMessage final : public GroupManagerRequest {
 public:
  SetLayoutMessage(QueueId from, std::int32_t modeId, std::int32_t pageId)
      : GroupManagerRequest(SetLayoutCode, from), mode(modeId), page(pageId) {}
  std::int32_t mode;
  std::int32_t page;
};

// OpenWindow, CloseWindow: the window of an identity.
class WindowIdentityMessage final : public GroupManagerRequest {
 public:
  WindowIdentityMessage(std::uint16_t operation, QueueId from, const WindowIdentity& window)
      : GroupManagerRequest(operation, from), identity(window) {}
  WindowIdentity identity;
};

// WindowOpened: a window that another window made (a message box, a test screen) goes on top of
// the overlays. The message holds the window until the manager takes it.
class WindowOpenedMessage final : public GroupManagerRequest {
 public:
  WindowOpenedMessage(QueueId from, const WindowIdentity& id, SharedHandle<ManagedWindow> object,
                      std::uint8_t coversScreen)
      : GroupManagerRequest(WindowOpenedCode, from), identity(id), window(std::move(object)),
        covers(coversScreen) {}
  WindowIdentity identity;
  SharedHandle<ManagedWindow> window;
  std::uint8_t covers;
};

// SetWindowKeys (identity and flag), SetChords (identity and flag).
class WindowFlagMessage final : public GroupManagerRequest {
 public:
  WindowFlagMessage(std::uint16_t operation, QueueId from, const WindowIdentity& window, std::uint32_t value)
      : GroupManagerRequest(operation, from), identity(window), flag(value) {}
  WindowIdentity identity;
  std::uint32_t flag;
};

// Requests of one word: SetAllWindowKeys (flag), RequestRedraw (reason), SetPopupHelp (flag),
// SendKey (window code), SetLanguage (language index).
class WordMessage final : public GroupManagerRequest {
 public:
  WordMessage(std::uint16_t operation, QueueId from, std::uint32_t word) : GroupManagerRequest(operation, from), value(word) {}
  std::uint32_t value;
};

// SetSoundOptions: the two words of the sound settings. The first holds the key click switch in
// its low byte and the refusal switch in the next one.
class SoundOptionsMessage final : public GroupManagerRequest {
 public:
  SoundOptionsMessage(QueueId from, std::uint32_t firstWord, std::uint32_t secondWord)
      : GroupManagerRequest(SetSoundOptionsCode, from), first(firstWord), second(secondWord) {}
  std::uint32_t first;
  std::uint32_t second;
};

// SetKeyRepeat: a held key of the window repeats every `interval` ms.
class KeyRepeatMessage final : public GroupManagerRequest {
 public:
  KeyRepeatMessage(QueueId from, const WindowIdentity& window, std::uint32_t keyCode, std::uint8_t on,
                   std::uint32_t ms)
      : GroupManagerRequest(SetKeyRepeatCode, from), identity(window), key(keyCode), enabled(on), interval(ms) {}
  WindowIdentity identity;
  std::uint32_t key;
  std::uint8_t enabled;
  std::uint32_t interval;
};

// SelectPaneToCustomize (the window whose pane is chosen first) and WindowChanged (the window
// whose look changed, and a flag). The window is named by its object: the manager compares it
// with the windows it holds and never calls it through this pointer.
class WindowRefMessage final : public GroupManagerRequest {
 public:
  WindowRefMessage(std::uint16_t operation, QueueId from, const ManagedWindow* which, std::uint32_t value = 0)
      : GroupManagerRequest(operation, from), window(which), flag(value) {}
  const ManagedWindow* window;
  std::uint32_t flag;
};

// Builds each request and posts it to the group manager's queue with the 12000 ms send time-out.
// Results are those of the send; senders usually ignore them.
class GroupManagerClient {
 public:
  static constexpr std::int32_t kSendTimeoutMs = 12000;

  // To the manager at `manager`, naming `from` as the sender.
  explicit GroupManagerClient(QueueId manager, QueueId from = QueueId::none()) : manager_(manager), from_(from) {}
  // To the manager registered in the component directory (none yet: every post fails).
  static GroupManagerClient find(QueueId from = QueueId::none());

  QueueId manager() const { return manager_; }

  std::uint32_t startInterface();
  std::uint32_t setLayout(std::int32_t mode, std::int32_t page);
  std::uint32_t openWindow(const WindowIdentity& identity);
  std::uint32_t windowOpened(const WindowIdentity& identity, const SharedHandle<ManagedWindow>& window,
                             bool covers);
  std::uint32_t closeWindow(const WindowIdentity& identity);
  std::uint32_t closeAllWindows();
  std::uint32_t setWindowKeys(const WindowIdentity& identity, bool takesKeys);
  std::uint32_t setAllWindowKeys(bool takesKeys);
  std::uint32_t selectPane();
  std::uint32_t selectPaneToCustomize(const ManagedWindow* window);
  std::uint32_t requestRedraw(std::uint32_t reason);
  std::uint32_t setSoundOptions(std::uint32_t firstWord, std::uint32_t secondWord);
  std::uint32_t refuseKey();
  std::uint32_t refreshAll();
  std::uint32_t setKeyRepeat(const WindowIdentity& identity, std::uint32_t key, bool enabled,
                             std::uint32_t intervalMs);
  std::uint32_t setChords(const WindowIdentity& identity, bool takesChords);
  std::uint32_t setPopupHelp(bool on);
  std::uint32_t sendKey(std::uint32_t windowCode);
  std::uint32_t shutdown();
  std::uint32_t setLanguage(std::uint32_t language);
  std::uint32_t keyClick();
  std::uint32_t nextPane();
  std::uint32_t windowChanged(const ManagedWindow* window, std::uint32_t flag = 0);
  std::uint32_t rebuildPageMenu();

 private:
  std::uint32_t post(Message* message);
  std::uint32_t plain(std::uint16_t code);

  QueueId manager_;
  QueueId from_;
};

}  // namespace r50

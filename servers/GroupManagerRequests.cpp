/*
 * Each GroupManagerClient call builds one request on the heap, tagged with the client's sender
 * queue, and hands it to post(), which sends it to the manager's queue with the 12000 ms time-out.
 * Calls without arguments go through plain(), and the rest build the message class that matches
 * their code. find() builds a client whose manager queue comes from the component directory. Every
 * call returns the send's result unchanged.
 */
#include "servers/GroupManagerRequests.h"

#include "kernel/ComponentDirectory.h"
#include "kernel/QueueDirectory.h"

namespace r50 {

// Only the queue found under GroupManagerId is kept; the component info the lookup fills in is
// discarded.
GroupManagerClient GroupManagerClient::find(QueueId from) {
  QueueId queue = QueueId::none();
  ComponentInfo info{};
  componentDirectory().lookup(GroupManagerId, queue, info);
  return GroupManagerClient(queue, from);
}

// A null message returns ResultQueueFull without sending anything. Otherwise the raw message is
// wrapped in a SharedHandle for the send, so the caller keeps no pointer to it after this call.
std::uint32_t GroupManagerClient::post(Message* message) {
  if (message == nullptr) return ResultQueueFull;  // the heap is exhausted: the request is lost
  return queueDirectory().send(manager_, SharedHandle<Message>(message), kSendTimeoutMs);
}

// Used for each code whose request carries nothing but the sender, so a bare GroupManagerRequest
// is enough.
std::uint32_t GroupManagerClient::plain(std::uint16_t code) { return post(new GroupManagerRequest(code, from_)); }

std::uint32_t GroupManagerClient::startInterface() { return plain(StartInterfaceCode); }

std::uint32_t GroupManagerClient::setLayout(std::int32_t mode, std::int32_t page) {
  return post(new SetLayoutMessage(from_, mode, page));
}

std::uint32_t GroupManagerClient::openWindow(const WindowIdentity& identity) {
  return post(new WindowIdentityMessage(OpenWindowCode, from_, identity));
}

// The SharedHandle to the window is stored in the message, and the bool covers becomes a 1 or 0
// byte.
std::uint32_t GroupManagerClient::windowOpened(const WindowIdentity& identity,
                                               const SharedHandle<ManagedWindow>& window, bool covers) {
  return post(new WindowOpenedMessage(from_, identity, window, covers ? 1 : 0));
}

std::uint32_t GroupManagerClient::closeWindow(const WindowIdentity& identity) {
  return post(new WindowIdentityMessage(CloseWindowCode, from_, identity));
}

std::uint32_t GroupManagerClient::closeAllWindows() { return plain(CloseAllWindowsCode); }

// The bool travels as a 1 or 0 word in WindowFlagMessage, as it does for setChords.
std::uint32_t GroupManagerClient::setWindowKeys(const WindowIdentity& identity, bool takesKeys) {
  return post(new WindowFlagMessage(SetWindowKeysCode, from_, identity, takesKeys ? 1 : 0));
}

std::uint32_t GroupManagerClient::setAllWindowKeys(bool takesKeys) {
  return post(new WordMessage(SetAllWindowKeysCode, from_, takesKeys ? 1 : 0));
}

std::uint32_t GroupManagerClient::selectPane() { return plain(SelectPaneCode); }

std::uint32_t GroupManagerClient::selectPaneToCustomize(const ManagedWindow* window) {
  return post(new WindowRefMessage(SelectPaneToCustomizeCode, from_, window));
}

// The reason word is passed through unchecked; the RedrawReason values are 0, 1 and 2.
std::uint32_t GroupManagerClient::requestRedraw(std::uint32_t reason) {
  return post(new WordMessage(RequestRedrawCode, from_, reason));
}

std::uint32_t GroupManagerClient::setSoundOptions(std::uint32_t firstWord, std::uint32_t secondWord) {
  return post(new SoundOptionsMessage(from_, firstWord, secondWord));
}

std::uint32_t GroupManagerClient::refuseKey() { return plain(RefuseKeyCode); }

std::uint32_t GroupManagerClient::refreshAll() { return plain(RefreshAllCode); }

// The enabled flag is narrowed to a 1 or 0 byte, while the key and the interval in ms travel as
// full words.
std::uint32_t GroupManagerClient::setKeyRepeat(const WindowIdentity& identity, std::uint32_t key,
                                               bool enabled, std::uint32_t intervalMs) {
  return post(new KeyRepeatMessage(from_, identity, key, enabled ? 1 : 0, intervalMs));
}

std::uint32_t GroupManagerClient::setChords(const WindowIdentity& identity, bool takesChords) {
  return post(new WindowFlagMessage(SetChordsCode, from_, identity, takesChords ? 1 : 0));
}

std::uint32_t GroupManagerClient::setPopupHelp(bool on) {
  return post(new WordMessage(SetPopupHelpCode, from_, on ? 1 : 0));
}

// The window code is carried in a WordMessage like any other one-word request.
std::uint32_t GroupManagerClient::sendKey(std::uint32_t windowCode) {
  return post(new WordMessage(SendKeyCode, from_, windowCode));
}

std::uint32_t GroupManagerClient::shutdown() { return plain(ShutdownCode); }

std::uint32_t GroupManagerClient::setLanguage(std::uint32_t language) {
  return post(new WordMessage(SetLanguageCode, from_, language));
}

std::uint32_t GroupManagerClient::keyClick() { return plain(KeyClickCode); }

std::uint32_t GroupManagerClient::nextPane() { return plain(NextPaneCode); }

// The flag defaults to 0 and the window pointer is only compared by the manager, as the message
// class states.
std::uint32_t GroupManagerClient::windowChanged(const ManagedWindow* window, std::uint32_t flag) {
  return post(new WindowRefMessage(WindowChangedCode, from_, window, flag));
}

std::uint32_t GroupManagerClient::rebuildPageMenu() { return plain(RebuildPageMenuCode); }

}  // namespace r50

#include "servers/GroupManagerRequests.h"

#include "kernel/ComponentDirectory.h"
#include "kernel/QueueDirectory.h"

namespace r50 {

GroupManagerSender GroupManagerSender::find(QueueId from) {
  QueueId queue = QueueId::none();
  ComponentInfo info{};
  componentDirectory().lookup(GroupManagerId, queue, info);
  return GroupManagerSender(queue, from);
}

std::uint32_t GroupManagerSender::post(Message* message) {
  if (message == nullptr) return ResultQueueFull;  // the heap is exhausted: the request is lost
  return queueDirectory().send(manager_, SharedHandle<Message>(message), kSendTimeoutMs);
}

std::uint32_t GroupManagerSender::plain(std::uint16_t code) { return post(new GroupManagerRequest(code, from_)); }

std::uint32_t GroupManagerSender::startInterface() { return plain(StartInterfaceCode); }

std::uint32_t GroupManagerSender::setLayout(std::int32_t mode, std::int32_t page) {
  return post(new SetLayoutMessage(from_, mode, page));
}

std::uint32_t GroupManagerSender::openWindow(const WindowIdentity& identity) {
  return post(new WindowIdentityMessage(OpenWindowCode, from_, identity));
}

std::uint32_t GroupManagerSender::windowOpened(const WindowIdentity& identity,
                                               const SharedHandle<ManagedWindow>& window, bool covers) {
  return post(new WindowOpenedMessage(from_, identity, window, covers ? 1 : 0));
}

std::uint32_t GroupManagerSender::closeWindow(const WindowIdentity& identity) {
  return post(new WindowIdentityMessage(CloseWindowCode, from_, identity));
}

std::uint32_t GroupManagerSender::closeAllWindows() { return plain(CloseAllWindowsCode); }

std::uint32_t GroupManagerSender::setWindowKeys(const WindowIdentity& identity, bool takesKeys) {
  return post(new WindowFlagMessage(SetWindowKeysCode, from_, identity, takesKeys ? 1 : 0));
}

std::uint32_t GroupManagerSender::setAllWindowKeys(bool takesKeys) {
  return post(new WordMessage(SetAllWindowKeysCode, from_, takesKeys ? 1 : 0));
}

std::uint32_t GroupManagerSender::selectPane() { return plain(SelectPaneCode); }

std::uint32_t GroupManagerSender::selectPaneToCustomize(const ManagedWindow* window) {
  return post(new WindowRefMessage(SelectPaneToCustomizeCode, from_, window));
}

std::uint32_t GroupManagerSender::requestRedraw(std::uint32_t reason) {
  return post(new WordMessage(RequestRedrawCode, from_, reason));
}

std::uint32_t GroupManagerSender::setSoundOptions(std::uint32_t firstWord, std::uint32_t secondWord) {
  return post(new SoundOptionsMessage(from_, firstWord, secondWord));
}

std::uint32_t GroupManagerSender::refuseKey() { return plain(RefuseKeyCode); }

std::uint32_t GroupManagerSender::refreshAll() { return plain(RefreshAllCode); }

std::uint32_t GroupManagerSender::setKeyRepeat(const WindowIdentity& identity, std::uint32_t key,
                                               bool enabled, std::uint32_t intervalMs) {
  return post(new KeyRepeatMessage(from_, identity, key, enabled ? 1 : 0, intervalMs));
}

std::uint32_t GroupManagerSender::setChords(const WindowIdentity& identity, bool takesChords) {
  return post(new WindowFlagMessage(SetChordsCode, from_, identity, takesChords ? 1 : 0));
}

std::uint32_t GroupManagerSender::setPopupHelp(bool on) {
  return post(new WordMessage(SetPopupHelpCode, from_, on ? 1 : 0));
}

std::uint32_t GroupManagerSender::sendKey(std::uint32_t windowCode) {
  return post(new WordMessage(SendKeyCode, from_, windowCode));
}

std::uint32_t GroupManagerSender::shutdown() { return plain(ShutdownCode); }

std::uint32_t GroupManagerSender::setLanguage(std::uint32_t language) {
  return post(new WordMessage(SetLanguageCode, from_, language));
}

std::uint32_t GroupManagerSender::keyClick() { return plain(KeyClickCode); }

std::uint32_t GroupManagerSender::nextPane() { return plain(NextPaneCode); }

std::uint32_t GroupManagerSender::windowChanged(const ManagedWindow* window, std::uint32_t flag) {
  return post(new WindowRefMessage(WindowChangedCode, from_, window, flag));
}

std::uint32_t GroupManagerSender::rebuildPageMenu() { return plain(RebuildPageMenuCode); }

}  // namespace r50

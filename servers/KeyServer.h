#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/SubscriberList.h"
#include "kernel/Message.h"
#include "kernel/Mutex.h"
#include "kernel/QueueId.h"
#include "servers/KeyCode.h"

namespace r50 {

// KeyDown or KeyUp, as each subscriber receives it: component 12, the subscriber's own tag and
// the key.
class KeyMessage final : public Message {
 public:
  KeyMessage(std::uint16_t operation, std::uint16_t subscriberTag, KeyCode keyCode);
  std::uint16_t tag;
  KeyCode key;
};

// Broadcasts the faceplate's key presses and releases: every subscriber's queue gets a KeyDown
// or KeyUp message naming the key. The host calls keyPressed and keyReleased inside its
// interrupt bracket. A hosted server (component 12, priority 200): it has a queue, forwarded to
// the start-up task's shared queue, so that it can be found, but it handles no messages.
class KeyServer {
 public:
  // Message codes of component 12.
  static constexpr std::uint16_t kKeyDown = 0;
  static constexpr std::uint16_t kKeyUp = 1;
  static constexpr std::int16_t kMaxSubscribers = 2;
  // How long a key message may wait for room in a subscriber's queue.
  static constexpr std::int32_t kSendTimeoutMs = 12000;

  KeyServer() = default;
  KeyServer(const KeyServer&) = delete;
  KeyServer& operator=(const KeyServer&) = delete;

  // Makes the subscriber list. Called once by the server's entry; until then keys reach nobody
  // and subscriptions are lost.
  void start();

  // A task asks for every key. A subscription beyond the second is lost. Unsubscribe removes the
  // entry whose tag and queue both match.
  void subscribe(std::uint16_t tag, QueueId subscriber);
  void unsubscribe(std::uint16_t tag, QueueId subscriber);

  // From the host, inside the interrupt bracket: note key activity and send KeyDown (KeyUp) to
  // every subscriber in list order. A subscriber whose queue is gone or full misses the key.
  void keyPressed(KeyCode key);
  void keyReleased(KeyCode key);

  // Whether a key was pressed or released since the last call; clears the note.
  bool takeKeyActivity() { return keyActivity_.exchange(false, std::memory_order_acq_rel); }
  std::int16_t subscriberCount() const { return subscribers_.count(); }

 private:
  void broadcast(std::uint16_t code, KeyCode key);
  void sendToSubscribers(std::uint16_t code, KeyCode key);

  Mutex mutex_;
  SubscriberList<> subscribers_;
  std::atomic<bool> keyActivity_{false};
};

// The one key server of the device.
KeyServer& keyServer();

// The key server's row in the task table; the argument is its ServerRegistration.
void keyServerEntry(void* registration);

}  // namespace r50

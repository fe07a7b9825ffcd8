#include "servers/KeyServer.h"

#include "kernel/ComponentDirectory.h"
#include "kernel/ComponentId.h"
#include "kernel/Kernel.h"
#include "kernel/KernelLock.h"
#include "kernel/MessageQueue.h"
#include "kernel/QueueDirectory.h"
#include "kernel/ServerRegistration.h"

namespace r50 {

KeyMessage::KeyMessage(std::uint16_t operation, std::uint16_t subscriberTag, KeyCode keyCode)
    : Message(KeyServerId, operation), tag(subscriberTag), key(keyCode) {}

namespace {
// Made before main: the first key arrives inside an interrupt bracket, where a guarded
// first-use initialisation would take a host lock.
KeyServer theKeyServer;
}  // namespace

KeyServer& keyServer() { return theKeyServer; }

void KeyServer::start() {
  Mutex::Guard guard(mutex_);
  KernelLock::Guard consistent(kernelLock());
  subscribers_.make(kMaxSubscribers);
}

// The list changes under the mutex, which orders the tasks that subscribe, and under the kernel
// lock, which an interrupt bracket holds throughout: a key arriving while a task is stopped
// half-way through a subscription never sees a half-written entry.
void KeyServer::subscribe(std::uint16_t tag, QueueId subscriber) {
  Mutex::Guard guard(mutex_);
  KernelLock::Guard consistent(kernelLock());
  subscribers_.add(tag, subscriber);  // a full list refuses: that subscription is lost
}

void KeyServer::unsubscribe(std::uint16_t tag, QueueId subscriber) {
  Mutex::Guard guard(mutex_);
  KernelLock::Guard consistent(kernelLock());
  subscribers_.remove(tag, subscriber);
}

void KeyServer::keyPressed(KeyCode key) { broadcast(kKeyDown, key); }

void KeyServer::keyReleased(KeyCode key) { broadcast(kKeyUp, key); }

void KeyServer::broadcast(std::uint16_t code, KeyCode key) {
  keyActivity_.store(true, std::memory_order_release);
  // Inside the interrupt bracket the stopped task may own the mutex, and an interrupt cannot
  // wait for it; the kernel lock the bracket holds already keeps the list still. A task that
  // calls in (a test, a tool) takes the mutex like any other user of the list.
  if (Kernel::exists() && Kernel::instance().inInterrupt()) {
    sendToSubscribers(code, key);
  } else {
    Mutex::Guard guard(mutex_);
    sendToSubscribers(code, key);
  }
}

void KeyServer::sendToSubscribers(std::uint16_t code, KeyCode key) {
  for (std::int16_t i = 0; i < subscribers_.count(); ++i) {
    const auto& entry = subscribers_.entry(i);
    auto* message = new KeyMessage(code, static_cast<std::uint16_t>(entry.tag), key);
    if (message == nullptr) continue;  // heap exhausted: this subscriber misses the key
    // Results are ignored: a subscriber whose queue is gone or full misses the key.
    queueDirectory().send(entry.queue, SharedHandle<Message>(message), kSendTimeoutMs);
  }
}

namespace {
void ignoreMessage(SharedHandle<Message>& message) { message.reset(); }
}  // namespace

void keyServerEntry(void* argument) {
  auto& registration = *static_cast<ServerRegistration*>(argument);
  keyServer().start();
  // Kept for the life of the process, like the unit's static queue.
  auto* queue = new MessageQueue;
  queue->setForward(registration.sharedQueue->id());
  registration.queueIndex = static_cast<std::int16_t>(queue->id().slot);
  registration.handler = &ignoreMessage;
  componentDirectory().registerProvider(KeyServerId, kServerKind, queue->id(), {1, 0, 0});
}

}  // namespace r50

#pragma once

#include <cstdint>

#include "foundation/SharedHandle.h"
#include "kernel/Message.h"
#include "kernel/MessageQueue.h"

namespace r50 {

// Handles one message of a hosted server, on the start-up task's thread.
using ServerHandler = void (*)(SharedHandle<Message>& message);

// What a hosted server's entry fills in: the slot of its own queue (-1 for a server that takes no
// messages) and its handler. Its queue forwards to the start-up task's one shared queue, and the
// start-up task's dispatch loop routes each message by the slot it was addressed to.
struct ServerRegistration {
  SharedHandle<MessageQueue> sharedQueue;
  std::int16_t queueIndex = -1;
  ServerHandler handler = nullptr;
};

}  // namespace r50

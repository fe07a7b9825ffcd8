#include "kernel/ComponentClient.h"

#include "kernel/ComponentDirectory.h"
#include "kernel/QueueDirectory.h"

namespace r50 {

ComponentClient::ComponentClient(std::uint32_t component)
    : component_(component), replyId_(reply_.id()) {
  ComponentInfo info;
  componentDirectory().lookup(component, server_, info);
}

std::uint32_t ComponentClient::send(const SharedHandle<Message>& message, std::int32_t timeoutMs) {
  return queueDirectory().send(server_, message, timeoutMs);
}

std::uint32_t ComponentClient::request(const SharedHandle<Message>& message,
                                       SharedHandle<Message>& answer, std::int32_t timeoutMs) {
  answer.reset();
  message->replyQueue = replyId_;
  std::uint32_t result = queueDirectory().send(server_, message, timeoutMs);
  if (result == ResultOk) {
    reply_.get(answer);
  } else if (result == ResultTimeout) {
    // The server may still answer: the reply queue takes a new identity, so that the late answer,
    // addressed to the old one, is refused instead of being taken for the next request's.
    reply_.reset();
    replyId_ = reply_.id();
  }
  return result;
}

}  // namespace r50

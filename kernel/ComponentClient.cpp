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
  // Whatever still lies in the reply queue answered an earlier request that gave up waiting.
  for (SharedHandle<Message> stale; reply_.get(stale) == ResultOk;) {
  }
  message->replyQueue = replyId_;
  std::uint32_t result = queueDirectory().send(server_, message, timeoutMs);
  if (result == ResultOk) reply_.get(answer);
  return result;
}

}  // namespace r50

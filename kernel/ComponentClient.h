#pragma once

#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "foundation/SharedHandle.h"
#include "kernel/Message.h"
#include "kernel/MessageQueue.h"
#include "kernel/QueueId.h"

namespace r50 {

// The base of every server proxy: it finds the server's queue in the component directory when
// it is made and owns a reply queue for the server's answers. A proxy made before its server
// registered keeps a dead id, and every send through it fails with ResultNoQueue.
//
// The reply queue is the client's own: it changes its identity after every request that timed
// out, so nobody else keeps its id or the queue itself.
class ComponentClient : public HeapObject {
 public:
  explicit ComponentClient(std::uint32_t component);
  ComponentClient(const ComponentClient&) = delete;
  ComponentClient& operator=(const ComponentClient&) = delete;

  std::uint32_t component() const { return component_; }
  QueueId serverQueue() const { return server_; }

 protected:
  // Sends a message that has no answer.
  std::uint32_t send(const SharedHandle<Message>& message, std::int32_t timeoutMs = -1);
  // Sends a request naming the reply queue and takes its answer into `answer`. After a time-out
  // the reply queue is renewed, so a late answer to that request never reaches a later one.
  std::uint32_t request(const SharedHandle<Message>& message, SharedHandle<Message>& answer,
                        std::int32_t timeoutMs);

 private:
  std::uint32_t component_;
  QueueId server_ = QueueId::none();
  MessageQueue reply_;
  QueueId replyId_;
};

}  // namespace r50

/*
 * Sends a request to the group manager's queue, waiting at most 12000 ms for room.
 */
#include "ui/WindowRequests.h"

#include "kernel/QueueDirectory.h"

namespace r50 {

std::uint32_t postWindowRequest(QueueId groupManager, const SharedHandle<Message>& request) {
  // An empty request is not sent; the caller gets ResultNoQueue.
  if (!request) return ResultNoQueue;
  return queueDirectory().send(groupManager, request, kWindowRequestTimeoutMs);
}

}  // namespace r50

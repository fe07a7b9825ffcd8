#include "services/WatcherRequests.h"

#include "kernel/ComponentDirectory.h"
#include "kernel/QueueDirectory.h"
#include "kernel/Result.h"

namespace r50 {

namespace {

std::uint32_t post(const SharedHandle<Message>& request) {
  if (!request) return ResultQueueFull;
  QueueId manager = QueueId::none();
  ComponentInfo info;
  componentDirectory().lookup(GroupManagerId, manager, info);
  return queueDirectory().send(manager, request, GroupManagerRequests::kSendTimeoutMs);
}

}  // namespace

namespace GroupManagerRequests {

std::uint32_t setLayout(std::int32_t mode, std::int32_t page) {
  return post(makeShared<LayoutRequestMessage>(mode, page));
}

std::uint32_t refreshAll() { return post(makeShared<Message>(GroupManagerId, kRefreshAll)); }

std::uint32_t setLanguage(std::uint32_t language) {
  return post(makeShared<WordRequestMessage>(kSetLanguage, language));
}

}  // namespace GroupManagerRequests

}  // namespace r50

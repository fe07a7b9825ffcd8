/*
 * Forwards raise and clear to the Alarms server on the caller's own task; no message goes out, as
 * the server queue only shows the server has registered.
 */
#include "services/AlarmsClient.h"

#include "kernel/ComponentId.h"
#include "kernel/Result.h"
#include "services/Alarms.h"

namespace r50 {

AlarmsClient::AlarmsClient() : ComponentClient(AlarmsId) {}

std::uint32_t AlarmsClient::raise(std::uint32_t type, const String& extra) {
  if (serverQueue() == QueueId::none()) return ResultNoQueue;
  alarms().raise(type, extra);
  return ResultOk;
}

std::uint32_t AlarmsClient::clear(std::uint32_t id) {
  if (serverQueue() == QueueId::none()) return ResultNoQueue;
  alarms().clear(id);
  return ResultOk;
}

}  // namespace r50

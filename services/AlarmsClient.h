#pragma once

#include <cstdint>

#include "foundation/String.h"
#include "kernel/ComponentClient.h"

namespace r50 {

// How other tasks raise and clear alarms (component 2): the operations run on the calling task,
// under the Alarms server's mutex, so a caller must hold no lock that comes after the event
// generator's and the sonar engine's (the sonar engine raises its fish alarms after releasing
// its own). A client made before the Alarms server registered refuses every call with
// ResultNoQueue, like any client of a server that was not there.
class AlarmsClient : public ComponentClient {
 public:
  AlarmsClient();

  // Raises an alarm of `type` (0..9) with `extra` after its text. ResultOk, or ResultNoQueue.
  std::uint32_t raise(std::uint32_t type, const String& extra = String());
  // Ends the alarm of that type if it is active. ResultOk, or ResultNoQueue.
  std::uint32_t clear(std::uint32_t id);
};

}  // namespace r50

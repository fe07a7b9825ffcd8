#pragma once

#include "host/platform/Clock.h"
#include "host/platform/Shell.h"
#include "host/platform/ThreadFactory.h"

namespace r50::platform {

// Everything of the host that the firmware may use, handed to it at start-up.
struct Platform {
  ThreadFactory& threads;
  Clock& clock;
  Shell& shell;
};

}  // namespace r50::platform

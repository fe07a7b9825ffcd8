#pragma once

#include <cstdint>

#include "kernel/ComponentDirectory.h"

namespace r50 {

// Servers of the task table whose work is not part of this build yet. Each one already takes its
// place as the real server will: an own-thread server makes its queue, registers and receives;
// a hosted server makes its queue forwarding to the shared queue (or none), registers and hands
// its slot and handler to the start-up task. What they receive they drop.
struct StandInIdentity {
  std::uint32_t component;
  bool takesMessages;
  ComponentInfo info;
};

// Own-thread server: the argument is its StandInIdentity.
void standInTaskEntry(void* identity);

// Hosted server entry for the identity given as template argument; the argument is the
// ServerRegistration to fill.
template <const StandInIdentity& Identity>
void standInHostedEntry(void* registration);

void registerHostedStandIn(const StandInIdentity& identity, void* registration);

template <const StandInIdentity& Identity>
void standInHostedEntry(void* registration) {
  registerHostedStandIn(Identity, registration);
}


}  // namespace r50

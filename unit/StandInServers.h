#pragma once

#include <cstdint>

#include "kernel/ComponentDirectory.h"

namespace r50 {

// Hosted servers of the task table whose work is not part of this build yet. Each one already
// takes its place as the real server will: it makes its queue forwarding to the shared queue,
// registers and hands its slot and handler to the start-up task. What it receives it drops.
struct StandInIdentity {
  std::uint32_t component;
  ComponentInfo info;
};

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

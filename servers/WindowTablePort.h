#pragma once

#include <cstdint>

namespace r50 {

// The window table as the group manager uses it for the interface start-up: it hears which
// servers are present (and has StartInterface posted once the graphics, the store and the
// manager are), and it restores the default page configuration.
class WindowTablePort {
 public:
  virtual ~WindowTablePort() = default;
  // `component` (a ComponentId) is present.
  virtual void providerPresent(std::uint32_t component) = 0;
  // With `rebuild`, every stored group goes first (after a change of language).
  virtual void writeDefaultConfiguration(bool rebuild) = 0;
};

}  // namespace r50

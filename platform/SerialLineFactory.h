#pragma once

#include <cstdint>
#include <memory>

#include "platform/SerialLine.h"

namespace r50::platform {

// The host's serial ports, numbered as the unit numbers its ports (0..3).
class SerialLineFactory {
 public:
  virtual ~SerialLineFactory() = default;

  // Opens port `index` for the port thread that calls it. Null when the host has no such port or
  // it is in use; the unit then goes without it. Called on the port thread, outside any
  // interrupt bracket.
  virtual std::unique_ptr<SerialLine> open(std::uint16_t index) = 0;
};

}  // namespace r50::platform

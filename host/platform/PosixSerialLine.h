#pragma once

#include "platform/SerialLine.h"

namespace r50::platform {

class DataPort;

// A line of the data port, for the port thread that opened it. Reads and writes never block
// beyond the times asked for; wake() writes to an event counter and is safe under the kernel
// lock. Letting go of the line leaves the port open for the next one.
class PosixSerialLine final : public SerialLine {
 public:
  // `wake` is an event counter that the line owns from now on.
  PosixSerialLine(DataPort& port, int wake);
  ~PosixSerialLine() override;
  PosixSerialLine(const PosixSerialLine&) = delete;
  PosixSerialLine& operator=(const PosixSerialLine&) = delete;

  bool configure(std::uint32_t baud) override;
  std::int32_t read(std::uint8_t* into, std::int32_t capacity, std::uint32_t waitMs) override;
  std::int32_t write(const std::uint8_t* bytes, std::int32_t count, std::uint32_t waitMs) override;
  void drain(std::uint32_t waitMs) override;
  void wake() override;

 private:
  DataPort& port_;
  int wake_;
};

}  // namespace r50::platform

#pragma once

#include <atomic>
#include <iosfwd>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/SerialLineFactory.h"

namespace r50::platform {

// The unit's data port on a POSIX host: a serial device named on the command line, or a new
// pseudo-terminal whose other end a terminal program (or a test) opens like a serial port. It is
// opened once for the whole run and handed to the unit as its port 1 (the unit's other ports do
// not exist here); the unit closes and opens its port several times while it starts, and each
// time gets the same device back, so a pseudo-terminal keeps its name.
//
// Lines are raw 8N1 without flow control. A pseudo-terminal has no speed: rates are accepted and
// have no effect.
class DataPort final : public SerialLineFactory {
 public:
  // The word that asks for a new pseudo-terminal instead of a device.
  static constexpr const char* kPseudoTerminal = "pty";

  // Opens the device at `device` as given, or makes a pseudo-terminal for "pty". Null, with the
  // reason in `error`, when the device cannot be opened or is not a terminal.
  static std::unique_ptr<DataPort> open(const std::string& device, std::string* error);
  ~DataPort() override;
  DataPort(const DataPort&) = delete;
  DataPort& operator=(const DataPort&) = delete;

  // The device, or the path of the pseudo-terminal's other end.
  const std::string& path() const { return path_; }
  bool isPseudoTerminal() const { return pseudoTerminal_; }

  // Port 1 while no other line of it is open; null for every other port.
  std::unique_ptr<SerialLine> open(std::uint16_t index) override;
  static constexpr std::uint16_t kPortIndex = 1;

 private:
  DataPort(int io, int settings, bool pseudoTerminal, std::string path);
  friend class PosixSerialLine;

  // Where bytes go in and out: the device, or the pseudo-terminal's own end.
  int io_;
  // Where the line settings apply: the device, or the pseudo-terminal's other end, which stays
  // open here so that the port never sees a hang-up when a program lets go of it.
  int settings_;
  bool pseudoTerminal_;
  std::string path_;
  std::atomic<bool> inUse_{false};
};

// Opens the data port the command line names (empty: none) for the whole run and says which it
// is on `report` ("Data port: /dev/pts/3"), flushed at once so that a program waiting for the
// name can open it. A port that cannot be opened is reported on `errors` and the unit runs
// without it. Null when there is no port.
DataPort* openDataPortForRun(const std::string& device, std::ostream& report, std::ostream& errors);

}  // namespace r50::platform

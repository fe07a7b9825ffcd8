#include "host/platform/DataPort.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

#include "host/PrintableText.h"
#include "host/platform/PosixSerialLine.h"

namespace r50::platform {

namespace {

std::string reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// The pseudo-terminal's other end starts raw, so that nothing the unit sends is echoed back to it
// or altered before a program has opened the terminal and set it up.
void makeRaw(int terminal) {
  termios settings {};
  if (tcgetattr(terminal, &settings) != 0) return;
  cfmakeraw(&settings);
  tcsetattr(terminal, TCSANOW, &settings);
}

}  // namespace

DataPort::DataPort(int io, int settings, bool pseudoTerminal, std::string path)
    : io_(io), settings_(settings), pseudoTerminal_(pseudoTerminal), path_(std::move(path)) {}

DataPort::~DataPort() {
  if (settings_ != io_) ::close(settings_);
  ::close(io_);
}

std::unique_ptr<DataPort> DataPort::open(const std::string& device, std::string* error) {
  if (device == kPseudoTerminal) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) {
      *error = reason("cannot make a pseudo-terminal");
      return nullptr;
    }
    char name[128];
    if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
      *error = reason("cannot make a pseudo-terminal");
      ::close(master);
      return nullptr;
    }
    const int other = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (other < 0) {
      *error = reason("cannot open the pseudo-terminal");
      ::close(master);
      return nullptr;
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    makeRaw(other);
    return std::unique_ptr<DataPort>(new DataPort(master, other, true, name));
  }
  // Opened without waiting for a modem's carrier, and never as the program's terminal.
  const int file = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) {
    *error = std::strerror(errno);
    return nullptr;
  }
  if (!isatty(file)) {
    *error = "it is not a serial device";
    ::close(file);
    return nullptr;
  }
  return std::unique_ptr<DataPort>(new DataPort(file, file, false, device));
}

std::unique_ptr<SerialLine> DataPort::open(std::uint16_t index) {
  if (index != kPortIndex || inUse_.exchange(true)) return nullptr;
  const int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake < 0) {
    inUse_.store(false);
    return nullptr;
  }
  return std::make_unique<PosixSerialLine>(*this, wake);
}

DataPort* openDataPortForRun(const std::string& device, std::ostream& report, std::ostream& errors) {
  if (device.empty()) return nullptr;
  std::string error;
  // Kept for the whole run: the unit's port thread uses it until the process ends.
  DataPort* port = DataPort::open(device, &error).release();
  if (port == nullptr) {
    errors << "r50emu: cannot open the data port " << host::printableText(device) << ": "
           << host::printableText(error) << "; the unit runs without it\n";
    errors.flush();
    return nullptr;
  }
  report << "Data port: " << host::printableText(port->path()) << "\n";
  report.flush();
  return port;
}

}  // namespace r50::platform

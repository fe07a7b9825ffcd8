/*
 * Drives one serial line of the data port through termios and poll. configure sets the port raw at
 * a supported baud. read waits on both the port and the line's own wake counter, and write retries
 * around poll until a deadline. drain watches the output queue until it empties. The destructor
 * closes the wake counter and marks the port free for the next line.
 */
#include "host/platform/PosixSerialLine.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

#include "host/platform/DataPort.h"

namespace r50::platform {

namespace {

struct Rate {
  std::uint32_t baud;
  speed_t speed;
};
// Baud numbers the line accepts, each paired with its termios constant; speedOf knows no other
// number.
constexpr Rate kRates[] = {
    {300, B300},         {600, B600},         {1200, B1200},       {2400, B2400},
    {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},
    {500000, B500000},   {576000, B576000},   {921600, B921600},   {1000000, B1000000},
    {1152000, B1152000}, {1500000, B1500000}, {2000000, B2000000},
};

bool speedOf(std::uint32_t baud, speed_t* speed) {
  for (const Rate& rate : kRates) {
    if (rate.baud == baud) {
      *speed = rate.speed;
      return true;
    }
  }
  return false;
}

using Clock = std::chrono::steady_clock;

// Time left before the deadline, clamped to 0 once it has passed, for use as a poll timeout.
int millisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

PosixSerialLine::PosixSerialLine(DataPort& port, int wake) : port_(port), wake_(wake) {}

PosixSerialLine::~PosixSerialLine() {
  ::close(wake_);
  // Clearing inUse_ lets the next line take the port; the port's own descriptors stay open.
  port_.inUse_.store(false);
}

bool PosixSerialLine::configure(std::uint32_t baud) {
  termios settings {};
  // If the settings cannot be read, a pseudo-terminal still counts as configured, while a real
  // device fails.
  if (tcgetattr(port_.settings_, &settings) != 0) return port_.pseudoTerminal_;
  cfmakeraw(&settings);
  // 8 data bits, no parity, one stop bit and no RTS/CTS; CLOCAL ignores the modem lines, and CREAD
  // enables receiving.
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  settings.c_cflag |= CS8 | CLOCAL | CREAD;
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // Reads return at once with what has arrived; the waiting is done by poll.
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  speed_t speed = B0;
  const bool known = speedOf(baud, &speed);
  if (known) {
    cfsetispeed(&settings, speed);
    cfsetospeed(&settings, speed);
  } else if (!port_.pseudoTerminal_) {
    return false;
  }
  // A pseudo-terminal takes any rate and ignores it; only a real device can refuse one.
  return tcsetattr(port_.settings_, TCSANOW, &settings) == 0 || port_.pseudoTerminal_;
}

std::int32_t PosixSerialLine::read(std::uint8_t* into, std::int32_t capacity, std::uint32_t waitMs) {
  pollfd watched[2] = {{port_.io_, POLLIN, 0}, {wake_, POLLIN, 0}};
  const int ready = ::poll(watched, 2, static_cast<int>(waitMs));
  // A timeout or a poll failure both count as no data.
  if (ready <= 0) return 0;
  // Drains the wake counter so the same wake does not end the next read as well; any port data
  // that is ready is still read below.
  if ((watched[1].revents & POLLIN) != 0) {
    std::uint64_t wakes = 0;
    [[maybe_unused]] const ssize_t cleared = ::read(wake_, &wakes, sizeof wakes);
  }
  const short events = watched[0].revents;
  if ((events & POLLIN) != 0) {
    const ssize_t count = ::read(port_.io_, into, static_cast<std::size_t>(capacity));
    if (count > 0) return static_cast<std::int32_t>(count);
    // A read that finds nothing after all counts as no data rather than an error.
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
    // Zero bytes despite POLLIN, as when the other side has closed, or any other error ends the
    // line with -1.
    return -1;
  }
  if ((events & (POLLHUP | POLLERR | POLLNVAL)) != 0) return -1;
  return 0;
}

std::int32_t PosixSerialLine::write(const std::uint8_t* bytes, std::int32_t count, std::uint32_t waitMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  std::int32_t written = 0;
  while (written < count) {
    const ssize_t n = ::write(port_.io_, bytes + written, static_cast<std::size_t>(count - written));
    if (n > 0) {
      written += static_cast<std::int32_t>(n);
      continue;
    }
    // Partial writes simply advance. EAGAIN or EINTR waits for room for whatever remains of
    // waitMs, and any other error stops. Either way the call returns the bytes written so far, so
    // with waitMs 0 only the first write is tried.
    if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    const int left = millisecondsLeft(deadline);
    if (left == 0) break;
    pollfd room = {port_.io_, POLLOUT, 0};
    if (::poll(&room, 1, left) <= 0) break;
  }
  return written;
}

void PosixSerialLine::drain(std::uint32_t waitMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    int queued = 0;
    // Checks the driver's output queue about once a millisecond until it empties, the ioctl fails,
    // or waitMs passes.
    if (ioctl(port_.io_, TIOCOUTQ, &queued) != 0 || queued <= 0 || millisecondsLeft(deadline) == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void PosixSerialLine::wake() {
  // Adds one to the wake counter, so a read that is waiting, or the next one, returns early; a
  // failed write is ignored.
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t sent = ::write(wake_, &one, sizeof one);
}

}  // namespace r50::platform

#pragma once

// The far end of the program's data port in a test: a terminal program on the pseudo-terminal the
// program prints, speaking the unit's data link (command headers, rate blocks, data blocks).
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Checksums.h"

namespace r50::test {

using PortBytes = std::vector<std::uint8_t>;

// What a terminal program does with a serial port: open it, raw, 115200 baud 8N1.
inline int openLikeATerminal(const std::string& path) {
  const int line = open(path.c_str(), O_RDWR | O_NOCTTY);
  if (line < 0) return -1;
  termios settings{};
  tcgetattr(line, &settings);
  cfmakeraw(&settings);
  cfsetspeed(&settings, B115200);
  tcsetattr(line, TCSANOW, &settings);
  return line;
}

inline PortBytes linkHeader(std::uint8_t command, std::uint32_t value, std::uint8_t first, std::uint8_t second) {
  PortBytes bytes = {0xAA, 0x55, command, std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value),
                     first, second};
  bytes.push_back(crc8(bytes.data(), 8));
  return bytes;
}

// The CRC-16 of the bytes from `from` on, high byte first.
inline void appendLinkCrc(PortBytes& bytes, std::size_t from) {
  const std::uint16_t crc = crc16(bytes.data() + from, std::int32_t(bytes.size() - from));
  bytes.push_back(std::uint8_t(crc >> 8));
  bytes.push_back(std::uint8_t(crc));
}

inline PortBytes rateBlock(std::uint32_t baud) {
  PortBytes bytes = linkHeader(5, 3, 0, 0);
  bytes.insert(bytes.end(), {std::uint8_t(baud >> 16), std::uint8_t(baud >> 8), std::uint8_t(baud)});
  appendLinkCrc(bytes, 9);
  return bytes;
}

inline void sendAll(int line, const PortBytes& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t n = write(line, bytes.data() + at, bytes.size() - at);
    if (n <= 0) return;
    at += static_cast<std::size_t>(n);
  }
}

// Reads what arrives within `limit`, stopping early once `enough` bytes have come.
inline PortBytes receiveFrom(int line, std::size_t enough, std::chrono::milliseconds limit) {
  PortBytes got;
  const auto end = std::chrono::steady_clock::now() + limit;
  while (got.size() < enough) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd ready{line, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left)) <= 0) break;
    std::array<std::uint8_t, 256> buffer;
    const ssize_t n = read(line, buffer.data(), buffer.size());
    if (n <= 0) break;
    got.insert(got.end(), buffer.begin(), buffer.begin() + n);
  }
  return got;
}

// Sends a rate block until the unit answers with the zero bytes of a rate change (17 at the old
// rate, one that starts the new rate, one queued at the new rate); what it answered. The unit
// ignores a rate block while it is still opening its port or busy with a data block, and the
// next try gets through.
inline PortBytes changeRate(int line, std::uint32_t baud) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    sendAll(line, rateBlock(baud));
    PortBytes answer = receiveFrom(line, 19, std::chrono::milliseconds(500));
    if (!answer.empty()) {
      PortBytes rest = receiveFrom(line, 19 - std::min<std::size_t>(answer.size(), 19), std::chrono::milliseconds(2000));
      answer.insert(answer.end(), rest.begin(), rest.end());
      return answer;
    }
  }
  return {};
}

// Waits until the unit's start-up is over: it opens its port afresh as each of its servers comes
// up, so once a rate asked for again is no change, the port has stayed open since.
inline bool waitForSettledPort(int line) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    const std::uint32_t rate = attempt % 2 == 0 ? 57600 : 19200;
    changeRate(line, rate);
    sendAll(line, rateBlock(rate));
    if (receiveFrom(line, 1, std::chrono::milliseconds(1000)).empty()) return true;
  }
  return false;
}

}  // namespace r50::test

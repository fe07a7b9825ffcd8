// The program's data port as a user sets it up: --serial pty makes a pseudo-terminal whose name
// the program prints, a terminal program opens it like a serial port and talks to the unit, and
// a port that cannot be opened is reported while the unit runs on without it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Checksums.h"
#include "tests/host/ProgramRun.h"
#include "tests/host/RunningProgram.h"


namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using r50::test::RunningProgram;

// What a terminal program does with a serial port: open it, raw, 115200 baud 8N1.
int openLikeATerminal(const std::string& path) {
  const int line = open(path.c_str(), O_RDWR | O_NOCTTY);
  if (line < 0) return -1;
  termios settings{};
  tcgetattr(line, &settings);
  cfmakeraw(&settings);
  cfsetspeed(&settings, B115200);
  tcsetattr(line, TCSANOW, &settings);
  return line;
}

Bytes header(std::uint8_t command, std::uint32_t value, std::uint8_t first, std::uint8_t second) {
  Bytes bytes = {0xAA, 0x55, command, std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value),
                 first, second};
  bytes.push_back(r50::crc8(bytes.data(), 8));
  return bytes;
}

void appendCrc(Bytes& bytes, std::size_t from) {
  const std::uint16_t crc = r50::crc16(bytes.data() + from, std::int32_t(bytes.size() - from));
  bytes.push_back(std::uint8_t(crc >> 8));
  bytes.push_back(std::uint8_t(crc));
}

Bytes rateBlock(std::uint32_t baud) {
  Bytes bytes = header(5, 3, 0, 0);
  bytes.insert(bytes.end(), {std::uint8_t(baud >> 16), std::uint8_t(baud >> 8), std::uint8_t(baud)});
  appendCrc(bytes, 9);
  return bytes;
}

void sendAll(int line, const Bytes& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t n = write(line, bytes.data() + at, bytes.size() - at);
    if (n <= 0) return;
    at += static_cast<std::size_t>(n);
  }
}

// Reads what arrives within `limit`, stopping early once `enough` bytes have come.
Bytes receive(int line, std::size_t enough, std::chrono::milliseconds limit) {
  Bytes got;
  const auto end = Clock::now() + limit;
  while (got.size() < enough) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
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

// Sends a rate block until the unit answers with the zero bytes of a rate change: 17 at the old
// rate, one that starts the new rate, and the one queued at the new rate. The unit may still be
// opening its port when the first one goes out, or be busy with a block; it ignores the block
// then, and the next try gets through.
Bytes changeRate(int line, std::uint32_t baud) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    sendAll(line, rateBlock(baud));
    Bytes answer = receive(line, 19, std::chrono::milliseconds(500));
    if (!answer.empty()) {
      Bytes rest = receive(line, 19 - std::min<std::size_t>(answer.size(), 19), std::chrono::milliseconds(2000));
      answer.insert(answer.end(), rest.begin(), rest.end());
      return answer;
    }
  }
  return {};
}

TEST(DataPortRun, ATerminalProgramOnThePseudoTerminalChangesTheRateAndSendsABlockThatPassesItsCheck) {
  RunningProgram program({"--headless", "--serial", "pty"});
  ASSERT_TRUE(program.started());
  const std::string named = program.waitForLine("Data port: ", std::chrono::seconds(20));
  ASSERT_THAT(named, StartsWith("Data port: /dev/pts/")) << program.output();
  const int line = openLikeATerminal(named.substr(std::string("Data port: ").size()));
  ASSERT_GE(line, 0) << named;

  // The unit opens its port afresh, at 115200 baud, as each of its servers comes up, and drops
  // what it was sending then. Once a rate asked for again is no change, the port has stayed open
  // since: start-up is over.
  bool settled = false;
  for (int attempt = 0; attempt < 10 && !settled; ++attempt) {
    const std::uint32_t rate = attempt % 2 == 0 ? 57600 : 19200;
    changeRate(line, rate);
    sendAll(line, rateBlock(rate));
    settled = receive(line, 1, std::chrono::milliseconds(1000)).empty();
  }
  ASSERT_TRUE(settled) << program.output();

  EXPECT_EQ(changeRate(line, 38400), Bytes(19, 0x00));

  Bytes block = header(2, 300, 0x02, 0x2F);
  for (int i = 0; i < 300; ++i) block.push_back(std::uint8_t(i * 7));
  appendCrc(block, 9);
  sendAll(line, block);
  // Once the unit answers the next rate block, it has dealt with the data block before it.
  EXPECT_EQ(changeRate(line, 9600), Bytes(19, 0x00)) << program.output();
  close(line);

  EXPECT_EQ(program.terminate(), 0) << program.output();
  EXPECT_THAT(program.output(), HasSubstr("Data link: data blocks begun 1, passed their check 1, failed it 0, refused 0;"));
}

TEST(DataPortRun, APortThatCannotBeOpenedIsNamedAndTheUnitRunsWithoutIt) {
  const struct {
    const char* device;
    const char* message;
  } cases[] = {
      {"/nonexistent/ttyS9", "cannot open the data port /nonexistent/ttyS9: No such file or directory; the unit runs without it"},
      {"/dev/null", "cannot open the data port /dev/null: it is not a serial device; the unit runs without it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    const r50::test::ProgramRun r = r50::test::runProgram(std::string("--headless --run-for 500ms --serial ") + c.device);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr(c.message));
    EXPECT_THAT(r.output, HasSubstr("ran 500 ms of device time"));
  }
}

}  // namespace

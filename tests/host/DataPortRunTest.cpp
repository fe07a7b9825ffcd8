// The program's data port as a user sets it up: --serial pty makes a pseudo-terminal whose name
// the program prints, a terminal program opens it like a serial port and talks to the unit, and
// a port that cannot be opened is reported while the unit runs on without it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "tests/host/DataPortPeer.h"
#include "tests/host/ProgramRun.h"
#include "tests/host/RunningProgram.h"


namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using r50::test::PortBytes;
using r50::test::RunningProgram;
using namespace r50::test;

TEST(DataPortRun, ATerminalProgramOnThePseudoTerminalChangesTheRateAndSendsABlockThatPassesItsCheck) {
  RunningProgram program({"--headless", "--serial", "pty"});
  ASSERT_TRUE(program.started());
  const std::string named = program.waitForLine("Data port: ", std::chrono::seconds(20));
  ASSERT_THAT(named, StartsWith("Data port: /dev/pts/")) << program.output();
  const int line = openLikeATerminal(named.substr(std::string("Data port: ").size()));
  ASSERT_GE(line, 0) << named;

  // The unit opens its port afresh, at 115200 baud, as each of its servers comes up, and drops
  // what it was sending then.
  ASSERT_TRUE(waitForSettledPort(line)) << program.output();

  EXPECT_EQ(changeRate(line, 38400), PortBytes(19, 0x00));

  PortBytes block = linkHeader(2, 300, 0x02, 0x2F);
  for (int i = 0; i < 300; ++i) block.push_back(std::uint8_t(i * 7));
  appendLinkCrc(block, 9);
  sendAll(line, block);
  // Once the unit answers the next rate block, it has dealt with the data block before it.
  EXPECT_EQ(changeRate(line, 9600), PortBytes(19, 0x00)) << program.output();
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

// A computer sends the headless unit a data block on its data port (--serial pty) and the unit
// ends on the software update screen: the run's last screenshot is that screen after the block
// failed its check, as the screen's own test draws it (tests/pages/golden).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>

#include "tests/host/DataPortPeer.h"
#include "tests/host/GoldenScreen.h"
#include "tests/host/RunningProgram.h"
#include "tests/host/ScratchFolder.h"

namespace r50::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

class SoftwareUpdateRun : public ScratchFolder {};

TEST_F(SoftwareUpdateRun, ABlockOnTheDataPortEndsOnTheUpdateScreen) {
  const std::string screenshot = path("update.png");
  RunningProgram program({"--headless", "--serial", "pty", "--screenshot", screenshot});
  ASSERT_TRUE(program.started());
  const std::string named = program.waitForLine("Data port: ", std::chrono::seconds(20));
  ASSERT_THAT(named, StartsWith("Data port: /dev/pts/")) << program.output();
  const int line = openLikeATerminal(named.substr(std::string("Data port: ").size()));
  ASSERT_GE(line, 0) << named;
  ASSERT_TRUE(waitForSettledPort(line)) << program.output();

  // A block of 3000 bytes for this unit whose CRC-16 does not match its data.
  PortBytes block = linkHeader(2, 3000, 0x02, 0x2F);
  for (int i = 0; i < 3000; ++i) block.push_back(std::uint8_t(i * 7));
  appendLinkCrc(block, 9);
  block.back() ^= 0x01;
  sendAll(line, block);
  // Once the unit answers the next rate block, it has checked the data block before it.
  EXPECT_EQ(changeRate(line, 9600), PortBytes(19, 0x00)) << program.output();
  close(line);
  // The screen is repainted within the group manager's redraw delay, a moment of device time.
  usleep(200 * 1000);

  EXPECT_EQ(program.terminate(), 0) << program.output();
  EXPECT_THAT(program.output(), HasSubstr("Data link: data blocks begun 1, passed their check 0, failed it 1, refused 0;"));
  const DecodedPng expected =
      decodePng(readWholeFile(std::string(R50_SOURCE_DIR) + "/tests/pages/golden/software_update_crc_failed.png"));
  const DecodedPng actual = decodePng(readWholeFile(screenshot));
  ASSERT_TRUE(expected.ok) << expected.problem;
  ASSERT_TRUE(actual.ok) << screenshot << ": " << actual.problem;
  EXPECT_EQ(actual.palette, expected.palette);
  EXPECT_TRUE(actual.rows == expected.rows) << "the unit did not end on the update screen; look at " << screenshot;
}

}  // namespace
}  // namespace r50::test

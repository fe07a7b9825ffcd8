// The whole unit from a flash with demo mode switched on: a headless run in virtual time of 5 s
// shows the "Demo Mode" notice (raised 4 s after the start) in the alarm pop-up over the demo
// layout. The screen is compared exactly with tests/host/golden/demo_popup.png
// (R50_UPDATE_GOLDEN=1 writes it again; look at it before committing).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/host/DemoFlash.h"
#include "tests/host/GoldenScreen.h"

namespace {

int run(const std::string& arguments, std::string& output) {
  const std::string command = std::string(R50EMU_PATH) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DemoPopup, ADemoUnitShowsTheDemoModeNoticeInTheAlarmPopUp) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "demo_popup";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string flash = (folder / "flash.dat").string();
  const std::string picture = (folder / "demo_popup.png").string();
  r50::test::writeDemoFlash(flash);
  std::string output;
  ASSERT_EQ(run("--headless --flash " + flash + " --run-for 5s --screenshot " + picture, output), 0) << output;
  std::printf("demo pop-up: %s\n", picture.c_str());

  r50::test::expectGolden(picture, "demo_popup.png");
}

}  // namespace

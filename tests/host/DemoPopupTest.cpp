// The whole unit from a flash with demo mode switched on: a headless run in virtual time of 5 s
// shows the "Demo Mode" notice (raised 4 s after the start) in the alarm pop-up over the demo
// layout. The screen is compared exactly with tests/host/golden/demo_popup.png
// (R50_UPDATE_GOLDEN=1 writes it again; look at it before committing).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/host/DemoFlash.h"
#include "tests/host/GoldenScreen.h"
#include "tests/host/ProgramRun.h"

namespace {

TEST(DemoPopup, ADemoUnitShowsTheDemoModeNoticeInTheAlarmPopUp) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "demo_popup";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string flash = (folder / "flash.dat").string();
  const std::string picture = (folder / "demo_popup.png").string();
  r50::test::writeDemoFlash(flash);
  const r50::test::ProgramRun r =
      r50::test::runProgram("--headless --flash " + flash + " --run-for 5s --screenshot " + picture);
  ASSERT_EQ(r.status, 0) << r.output;
  std::printf("demo pop-up: %s\n", picture.c_str());

  r50::test::expectGolden(picture, "demo_popup.png");
}

}  // namespace

// The sonar chart as the unit shows it from a fresh flash: a headless run in virtual time, 30 s of
// the demo picture on the start-up page, then ZIN and 2 s more, then UP, which under the automatic
// range asks whether to switch it off. The three screens are compared exactly with their golden
// pictures in tests/host/golden (R50_UPDATE_GOLDEN=1 writes them again; look at
// them before committing).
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

#include "tests/host/ProgramRun.h"
#include "tests/host/GoldenScreen.h"

namespace {

TEST(ChartScreens, FullChartZoomedAfterZinAndTheAutoRangeQuestionAfterUp) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "chart_screens";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string full = (folder / "chart_device_full.png").string();
  const std::string zoomed = (folder / "chart_device_zin.png").string();
  const std::string question = (folder / "chart_device_autorange_question.png").string();
  const std::string script = (folder / "keys.txt").string();
  {
    std::ofstream out(script);
    out << "wait 30s\nscreenshot " << full << "\ntap ZIN\nwait 2s\nscreenshot " << zoomed << "\ntap UP\nwait 500ms\nscreenshot "
        << question << "\n";
  }
  const r50::test::ProgramRun run =
      r50::test::runProgram("--headless --run-for 34s --flash " + (folder / "flash.dat").string() + " --script " + script);
  ASSERT_EQ(run.status, 0) << run.output;
  std::printf("chart screens: %s\n", folder.c_str());
  r50::test::expectGolden(full, "chart_device_full.png");
  r50::test::expectGolden(zoomed, "chart_device_zin.png");
  r50::test::expectGolden(question, "chart_device_autorange_question.png");
}

}  // namespace

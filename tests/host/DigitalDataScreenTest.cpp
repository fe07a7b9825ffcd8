// The "Digital Data" page of the sonar mode as the unit shows it: a headless run in virtual time
// of 30 s of the demo picture from a flash that holds nothing but the page last shown (the sonar
// mode's page 3), so that the unit starts on it with every other setting new. The depth box and
// the data boxes for water speed, water distance, water temperature, temperature 2 and voltage
// fill the column at the left, the chart the rest. The demo reports no speed and no second
// temperature: their boxes blink, so the page is taken twice, at 30 s in the blink phase's off
// half and 600 ms later in its on half. Compared exactly with tests/host/golden/digital_data*.png
// (R50_UPDATE_GOLDEN=1 writes them again; look at them before committing).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/platform/MemoryFlashFile.h"
#include "storage/DataStorage.h"
#include "tests/host/ProgramRun.h"
#include "tests/host/GoldenScreen.h"

namespace {

// A flash whose store names the sonar mode's page 3 as the page last shown, and nothing else.
void writeStoredPageFlash(const std::string& path) {
  r50::DataStorage store;
  r50::platform::MemoryFlashFile memory;
  store.useFlash(&memory);
  store.setGroupName(3, r50::String("Sonar"));
  store.setGroupValue(3, 3);
  store.setCurrentGroup(3);
  store.save();
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(memory.bytes().data()),
            static_cast<std::streamsize>(memory.bytes().size()));
}

TEST(DigitalDataScreen, TheDataBoxesBesideTheChartInBothBlinkPhases) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "digital_data";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string flash = (folder / "flash.dat").string();
  const std::string off = (folder / "digital_data.png").string();
  const std::string on = (folder / "digital_data_blink_on.png").string();
  const std::string script = (folder / "keys.txt").string();
  {
    std::ofstream out(script);
    out << "wait 30s\nscreenshot " << off << "\nwait 600ms\nscreenshot " << on << "\n";
  }
  writeStoredPageFlash(flash);
  const r50::test::ProgramRun run =
      r50::test::runProgram("--headless --run-for 31s --flash " + flash + " --script " + script);
  ASSERT_EQ(run.status, 0) << run.output;
  std::printf("digital data: %s\n", folder.c_str());
  r50::test::expectGolden(off, "digital_data.png");
  r50::test::expectGolden(on, "digital_data_blink_on.png");
}

}  // namespace

// The pages selector as the unit shows it, from headless runs of the program in virtual time,
// compared exactly with the golden pictures in tests/host/golden (R50_UPDATE_GOLDEN=1 writes
// them again; look at them before committing):
// - from a fresh flash, PAGES over the sonar chart: the one mode's pages, no tabs;
// - on a unit with a second mode of two pages, PAGES and a step right: the tabs of both modes,
//   the panel joined to the new mode's tab, its page of two panes shown behind the selector and
//   the hint that PAGES moves to the other pane.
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
#include "tests/support/RealisticSettings.h"
#include "ui/PageConfiguration.h"
#include "unit/DefaultConfiguration.h"

namespace {

std::filesystem::path freshFolder(const char* name) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// Runs the program headless on `flash` with the key script `keys`.
void runWithKeys(const std::filesystem::path& folder, const std::string& flash, const std::string& keys,
                 const char* runFor) {
  const std::string script = (folder / "keys.txt").string();
  {
    std::ofstream out(script);
    out << keys;
  }
  const r50::test::ProgramRun run = r50::test::runProgram(std::string("--headless --run-for ") + runFor +
                                                          " --flash " + flash + " --script " + script);
  ASSERT_EQ(run.status, 0) << run.output;
  std::printf("pages selector screens: %s\n", folder.c_str());
}

TEST(PagesSelectorScreens, FromAFreshFlashPagesOpensTheSelectorOverTheChart) {
  const std::filesystem::path folder = freshFolder("pages_selector_fresh");
  const std::string picture = (folder / "pages_selector_fresh.png").string();
  runWithKeys(folder, (folder / "flash.dat").string(), "wait 5s\ntap PAGES\nwait 1s\nscreenshot " + picture + "\n",
              "7s");
  r50::test::expectGolden(picture, "pages_selector_fresh.png");
}

TEST(PagesSelectorScreens, AStepToASecondModeShowsItsTabAndPagesAndTheHint) {
  const std::filesystem::path folder = freshFolder("pages_selector_modes");
  // A unit's defaults plus a mode "Fishing" after the Sonar mode: page 0 two charts side by side
  // (the page last shown in it), page 1 the zoomed chart.
  r50::DataStorage store;
  ASSERT_TRUE(r50::writeDefaultConfiguration(store, r50::unitDefaultConfiguration(), 0, false));
  store.setGroupName(4, r50::String("Fishing"));
  store.setGroupAttribute(4, 20);
  store.addElement(4, 0, r50::test::paneElement(0, 8, 1002, 0, 0, 106, 320));
  store.addElement(4, 0, r50::test::paneElement(0, 8, 1000, 106, 0, 214, 320));
  store.setItemName(4, 0, r50::String("Two Charts"));
  store.setItemAttributeB(4, 0, 10);
  store.addElement(4, 1, r50::test::paneElement(0, 8, 1004, 0, 0, 320, 320));
  store.setItemName(4, 1, r50::String("Zoom Chart"));
  store.setItemAttributeB(4, 1, 20);
  store.setGroupValue(4, 0);
  r50::platform::MemoryFlashFile memory;
  ASSERT_TRUE(store.useFlash(&memory));
  ASSERT_EQ(store.save(), r50::StorageOk);
  const std::string flash = (folder / "flash.dat").string();
  {
    std::ofstream out(flash, std::ios::binary);
    out.write(reinterpret_cast<const char*>(memory.bytes().data()), static_cast<std::streamsize>(memory.bytes().size()));
  }

  const std::string picture = (folder / "pages_selector_second_mode.png").string();
  runWithKeys(folder, flash, "wait 5s\ntap PAGES\nwait 1s\ntap RIGHT\nwait 2s\nscreenshot " + picture + "\n", "9s");
  r50::test::expectGolden(picture, "pages_selector_second_mode.png");
}

}  // namespace

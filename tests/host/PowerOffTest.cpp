// The program ends by powering the unit off: PWR held in a script, or SIGTERM and SIGINT, with
// the settings saved; and if the unit cannot power off, the program ends anyway.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/TerminationSignals.h"
#include "host/platform/PosixFlashFile.h"
#include "storage/DataStorage.h"
#include "tests/host/RunningProgram.h"
#include "tests/host/ScratchFolder.h"
#include "tests/support/ChildProcess.h"


namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct ProgramRun {
  int status = -1;
  std::string output;
};

// Runs the program with `arguments` to its end; `whileRunning` is called with its process id once
// it runs.
ProgramRun runProgram(const std::vector<std::string>& arguments, const std::function<void(pid_t)>& whileRunning = {}) {
  r50::test::RunningProgram program(arguments);
  if (!program.started()) return {};
  if (whileRunning) whileRunning(program.pid());
  const int status = program.wait();
  return {status, program.output()};
}

class PowerOff : public r50::test::ScratchFolder {
 protected:
  // Which bank of the flash file a load takes; the other bank is checked by wiping this one.
  r50::DataStorage::LoadedBank loadedBank(const std::string& file) {
    r50::platform::PosixFlashFile flash(file);
    r50::DataStorage store;
    return store.load(&flash);
  }
};

TEST_F(PowerOff, AScriptThatHoldsPwrPowersTheUnitOffASecondLaterWithItsSettingsSaved) {
  std::ofstream(path("keys.txt")) << "wait 200ms\nhold PWR 1500ms\n";
  const ProgramRun r = runProgram({"--headless", "--flash", path("flash.dat"), "--script", path("keys.txt")});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_THAT(r.output, HasSubstr("The device powered off at 1200 ms.\n"));
  EXPECT_THAT(r.output, Not(HasSubstr("did not run"))) << "the release of the held PWR is no loss";

  // Both banks of the flash hold the saved store.
  EXPECT_EQ(loadedBank(path("flash.dat")), r50::DataStorage::LoadedBank::First);
  {
    std::fstream flash(path("flash.dat"), std::ios::in | std::ios::out | std::ios::binary);
    const std::string erased(r50::DataStorage::kBankBytes, '\xFF');
    flash.write(erased.data(), static_cast<std::streamsize>(erased.size()));
  }
  EXPECT_EQ(loadedBank(path("flash.dat")), r50::DataStorage::LoadedBank::Second);
}

TEST_F(PowerOff, KeysAfterThePowerOffAreReportedAsNotPlayed) {
  std::ofstream(path("keys.txt")) << "wait 100ms\nhold PWR 1200ms\ntap MENU\n";
  const ProgramRun r = runProgram({"--headless", "--flash", path("flash.dat"), "--script", path("keys.txt")});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_THAT(r.output, HasSubstr("The device powered off at 1100 ms.\n"));
  EXPECT_THAT(r.output, HasSubstr("the script from line 2 on did not run"));
}

TEST_F(PowerOff, SigtermAndSigintPowerTheUnitOffAndTheRunEndsWell) {
  for (int signal : {SIGTERM, SIGINT}) {
    const std::string flash = path(signal == SIGTERM ? "term.dat" : "int.dat");
    const ProgramRun r = runProgram({"--headless", "--flash", flash}, [signal, flash](pid_t pid) {
      // The device runs once it has made its flash file.
      for (int i = 0; i < 1000 && !std::filesystem::exists(flash); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      kill(pid, signal);
    });
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("No --run-for and no script: the run lasts until the unit powers off"));
    EXPECT_THAT(r.output, HasSubstr(signal == SIGTERM ? "SIGTERM: powering the unit off" : "SIGINT: powering the unit off"));
    EXPECT_THAT(r.output, HasSubstr("The device powered off at "));
    EXPECT_EQ(loadedBank(flash), r50::DataStorage::LoadedBank::First);
  }
}

TEST(TerminationSignals, AUnitThatDoesNotPowerOffInTimeEndsTheProgramAnyway) {
  const r50::test::ChildOutcome outcome = r50::test::runInChildProcess([](std::string&) {
    r50::host::blockTerminationSignals();
    r50::host::watchTerminationSignals([] { return true; }, [] { return false; }, std::chrono::milliseconds(200));
    kill(getpid(), SIGTERM);
    std::this_thread::sleep_for(std::chrono::seconds(10));
  });
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.exitStatus, 1);
}

}  // namespace

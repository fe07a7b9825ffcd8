// The flash file on the host's disk: created erased and private, used as it is when present,
// refused plainly when it cannot serve as the flash.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/host/ProgramRun.h"
#include "foundation/Checksums.h"
#include "host/platform/PosixFlashFile.h"
#include "tests/support/ChildProcess.h"

namespace r50::platform {
namespace {

using ::testing::HasSubstr;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kFlash = 32768;
constexpr std::size_t kBank = 16384;

// A flash whose bank at `bank` holds `fill` bytes behind a checksum that fits them; the other bytes
// are `rest`.
Bytes flashWithBank(std::size_t bank, std::uint8_t fill, std::uint8_t rest = 0xFF) {
  Bytes flash(kFlash, rest);
  std::fill(flash.begin() + static_cast<std::ptrdiff_t>(bank + 4),
            flash.begin() + static_cast<std::ptrdiff_t>(bank + kBank), fill);
  const std::uint32_t checksum = ~byteSum(flash.data() + bank + 4, static_cast<std::int32_t>(kBank - 4));
  for (std::size_t i = 0; i < 4; ++i) flash[bank + i] = static_cast<std::uint8_t>(checksum >> (8 * i));
  return flash;
}

// A fresh folder for each test, removed with everything in it afterwards.
class FlashFileFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = "/tmp/r50-flash-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

  std::string path(const char* name) const { return folder_ + "/" + name; }

  static Bytes contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void put(const std::string& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  std::string folder_;
};

TEST_F(FlashFileFolder, AMissingFileIsCreatedErasedForTheOwnerOnly) {
  PosixFlashFile file(path("unit.dat"));
  ASSERT_TRUE(file.open());
  EXPECT_TRUE(file.isWritable());
  EXPECT_FALSE(file.hasWarned());
  EXPECT_EQ(contents(path("unit.dat")), Bytes(32768, 0xFF));
  struct stat status {};
  ASSERT_EQ(::stat(path("unit.dat").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(FlashFileFolder, AnExistingFlashFileIsUsedAsItIs) {
  const Bytes stored = flashWithBank(0, 'A');
  put(path("unit.dat"), stored);
  PosixFlashFile file(path("unit.dat"));
  ASSERT_TRUE(file.open());
  EXPECT_FALSE(file.hasWarned());
  EXPECT_EQ(contents(path("unit.dat")), stored) << "opening changes nothing";

  Bytes buffer(200, 0);
  EXPECT_EQ(file.read(kFlash - 50, buffer.data(), buffer.size()), 50u) << "nothing beyond the file";
  const Bytes ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_TRUE(file.write(90, ten.data(), ten.size()));
  ASSERT_TRUE(file.flush());
  Bytes back(10);
  EXPECT_EQ(file.read(90, back.data(), back.size()), 10u);
  EXPECT_EQ(back, ten);
}

// Only what the unit's saves can leave in a flash file is taken as one; any other file given by
// mistake is refused plainly and left exactly as it was.
TEST_F(FlashFileFolder, AFileThatIsNoFlashIsNeverTouched) {
  Bytes firstSaveCut(kFlash, 0xFF);
  std::fill(firstSaveCut.begin() + 4, firstSaveCut.begin() + 300, 0x11);
  Bytes text(kFlash, 'x');
  struct Case {
    const char* name;
    Bytes bytes;
    const char* refusal;  // null: taken as the flash
  } cases[] = {
      {"erased", Bytes(kFlash, 0xFF), nullptr},
      {"bank 0 good", flashWithBank(0, 0x22, 0x33), nullptr},
      {"bank 1 good", flashWithBank(kBank, 0x22, 0x33), nullptr},
      {"the first save cut short: bank 1 erased", firstSaveCut, nullptr},
      {"a short text", Bytes(100, 'A'), "is not a flash file (100 bytes, not 32768) and is left as it is"},
      {"empty", Bytes(), "is not a flash file (0 bytes, not 32768) and is left as it is"},
      {"longer", Bytes(40000, 0xFF), "is not a flash file (40000 bytes, not 32768) and is left as it is"},
      {"text of the flash's size", text,
       "is not a flash file (it holds neither settings nor erased flash) and is left as it is"},
      {"zeros", Bytes(kFlash, 0),
       "is not a flash file (it holds neither settings nor erased flash) and is left as it is"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(path("notes.txt"), c.bytes);
    PosixFlashFile file(path("notes.txt"));
    ::testing::internal::CaptureStderr();
    const bool taken = file.open();
    const Bytes erased(4096, 0xFF);
    const bool written = file.write(0, erased.data(), erased.size()) && file.flush();
    const std::string notice = ::testing::internal::GetCapturedStderr();
    if (c.refusal == nullptr) {
      EXPECT_TRUE(taken);
      EXPECT_TRUE(written);
      EXPECT_EQ(notice, "");
    } else {
      EXPECT_FALSE(taken);
      EXPECT_FALSE(written);
      EXPECT_EQ(notice, "r50emu: the flash file '" + path("notes.txt") + "' " + c.refusal +
                            "; the settings will not be kept after this run.\n");
      EXPECT_EQ(contents(path("notes.txt")), c.bytes);
    }
  }
}

// Two runs on one flash file: the second is told the file is in use and keeps its settings in
// memory, so only one ever writes it. The other run is another process, as it would be.
TEST_F(FlashFileFolder, AFlashFileInUseIsRefusedToASecondRun) {
  const std::string file = path("unit.dat");
  const auto secondRun = [&file] {
    return test::runInChildProcess([&file](std::string& output) {
      PosixFlashFile flash(file);
      ::testing::internal::CaptureStderr();
      const bool opened = flash.open();
      output = "opened " + std::to_string(opened) + "; " + ::testing::internal::GetCapturedStderr();
    });
  };
  {
    PosixFlashFile first(file);
    ASSERT_TRUE(first.open());
    const test::ChildOutcome outcome = secondRun();
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.output, "opened 0; r50emu: the flash file '" + file +
                                  "' is in use by another emulator; the settings will not be kept "
                                  "after this run.\n");
  }
  // Once the first run has ended, the next one takes the file.
  const test::ChildOutcome outcome = secondRun();
  ASSERT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.output, "opened 1; ");
}

TEST_F(FlashFileFolder, WhatCannotServeAsTheFlashIsRefusedWithOneNotice) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(path("folder").c_str(), 0700), 0);
  struct Case {
    std::string file;
    const char* problem;
  } cases[] = {
      {path("fifo"), "is not a regular file"},
      {path("folder"), "cannot be opened (Is a directory)"},
      {path("missing/unit.dat"), "cannot be created (No such file or directory)"},
  };
  for (const Case& c : cases) {
    PosixFlashFile file(c.file);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(file.open()) << c.file;
    EXPECT_FALSE(file.open()) << "asked again";
    std::uint8_t byte = 0;
    EXPECT_FALSE(file.write(0, &byte, 1));
    EXPECT_FALSE(file.flush());
    EXPECT_EQ(file.read(0, &byte, 1), 0u);
    const std::string notice = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(notice, "r50emu: the flash file '" + c.file + "' " + c.problem +
                          "; the settings will not be kept after this run.\n");
    EXPECT_TRUE(file.hasWarned());
  }
  EXPECT_EQ(::access(path("missing").c_str(), F_OK), -1) << "nothing was made on the way";
}

TEST_F(FlashFileFolder, AReadOnlyFileStillGivesItsSettings) {
  put(path("unit.dat"), flashWithBank(0, 0x42));
  ASSERT_EQ(::chmod(path("unit.dat").c_str(), 0400), 0);
  // The superuser may write any file, so as root the check runs as an ordinary user who owns
  // the read-only file.
  const bool asRoot = ::geteuid() == 0;
  constexpr uid_t kNobody = 65534;
  if (asRoot) {
    ASSERT_EQ(::chown(folder_.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(path("unit.dat").c_str(), kNobody, kNobody), 0);
  }
  const std::string file = path("unit.dat");
  const test::ChildOutcome outcome = test::runInChildProcess([&](std::string& output) {
    if (asRoot && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      output = "could not become an ordinary user";
      return;
    }
    PosixFlashFile flash(file);
    ::testing::internal::CaptureStderr();
    const bool opened = flash.open();
    std::uint8_t byte = 0;
    const std::size_t read = flash.read(5, &byte, 1);
    const std::uint8_t seen = byte;
    const bool written = flash.write(5, &byte, 1);
    output = "opened " + std::to_string(opened) + ", read " + std::to_string(read) + " byte " +
             std::to_string(seen) + ", written " + std::to_string(written) + "; " +
             ::testing::internal::GetCapturedStderr();
  });
  ASSERT_TRUE(outcome.finished);
  EXPECT_THAT(outcome.output, HasSubstr("opened 1, read 1 byte 66, written 0; "));
  EXPECT_THAT(outcome.output, HasSubstr("cannot be written"));
}

// The program run as a user runs it, with its flash file given on the command line: what it
// printed, and its exit status in `status`.
std::string runProgram(const std::string& arguments, int& status) {
  test::ProgramRun run = test::runProgram(arguments);
  status = run.status;
  return std::move(run.output);
}

TEST_F(FlashFileFolder, TheProgramKeepsItsFlashWhereItIsTold) {
  int status = -1;
  std::string output = runProgram("--headless --run-for 200ms --flash '" + path("unit.dat") + "'", status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_THAT(output, HasSubstr("Flash file: " + path("unit.dat")));
  // A new unit writes its default settings into the new file.
  const Bytes saved = contents(path("unit.dat"));
  EXPECT_EQ(saved.size(), 32768u);
  EXPECT_NE(saved, Bytes(32768, 0xFF));

  // A flash file that cannot be used: the device runs all the same, and the user hears of it once.
  output = runProgram("--headless --run-for 200ms --flash '" + folder_ + "'", status);
  EXPECT_EQ(status, 0) << output;
  const std::string notice = "settings will not be kept";
  ASSERT_THAT(output, HasSubstr(notice));
  EXPECT_EQ(output.find(notice), output.rfind(notice));
  EXPECT_THAT(output, HasSubstr("ran 200 ms of device time"));

  // A file that is no flash file: left as it is, and the device runs with its settings in memory.
  const Bytes notes(500, 'n');
  put(path("notes.txt"), notes);
  output = runProgram("--headless --run-for 200ms --flash '" + path("notes.txt") + "'", status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_THAT(output, HasSubstr("is not a flash file (500 bytes, not 32768)"));
  EXPECT_EQ(contents(path("notes.txt")), notes);

  // A name with bytes a terminal would act on is shown escaped.
  std::filesystem::create_directory(path("\x1b[2Jflash"));
  output = runProgram("--headless --run-for 200ms --flash '" + path("\x1b[2Jflash") + "'", status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_THAT(output, HasSubstr("the flash file '" + path("\\x1b[2Jflash") + "'"));
  EXPECT_THAT(output, HasSubstr("Flash file: " + path("\\x1b[2Jflash") + "\n"));
  EXPECT_THAT(output, ::testing::Not(HasSubstr("\x1b")));

  output = runProgram("--headless --flash", status);
  EXPECT_EQ(status, 2);
  EXPECT_THAT(output, HasSubstr("--flash needs the path of a flash file"));
}

}  // namespace
}  // namespace r50::platform

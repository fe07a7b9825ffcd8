#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "host/desktop/WindowPlacement.h"
#include "host/desktop/WindowPositionFile.h"
#include "tests/support/ChildProcess.h"

namespace r50::desktop {
namespace {

struct ParseCase {
  const char* text;
  std::optional<Point> position;
};

class PositionFileText : public testing::TestWithParam<ParseCase> {};

TEST_P(PositionFileText, Reads) {
  EXPECT_EQ(WindowPositionFile::parse(GetParam().text), GetParam().position) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PositionFileText,
    testing::Values(
        ParseCase{"[WINDOW POSITION]\nX=120\nY=-40\n", Point{120, -40}},
        ParseCase{"[Other]\nX=1\nY=2\n[ window position ]\r\n x = 7 \r\ny=+8\r\n", Point{7, 8}},
        ParseCase{"[WINDOW POSITION]\nX=1\nX=5\nY=2\n", Point{1, 2}},     // first entry counts
        ParseCase{"", std::nullopt},                                       // no file
        ParseCase{"[WINDOW POSITION]\nX=10\n", std::nullopt},              // Y missing
        ParseCase{"[Other]\nX=10\nY=10\n", std::nullopt},                  // wrong section
        ParseCase{"[WINDOW POSITION]\nX=2147483648\nY=0\n", std::nullopt}, // beyond 32 bits
        ParseCase{"[WINDOW POSITION]\nX=12px\nY=0\n", std::nullopt},
        ParseCase{"[WINDOW POSITION]\nX=\nY=0\n", std::nullopt},
        ParseCase{"[WINDOW POSITION]\nX=0x10\nY=0\n", std::nullopt},
        ParseCase{"\x01\xff[WINDOW POSITION\n\0X=1", std::nullopt}));

TEST(WindowPositionFile, UpdateKeepsEverythingElse) {
  const std::string before =
      "; remembered by the emulator\r\n[Other]\r\nX=1\r\n[window position]\r\nY=3\r\nNote=kept\r\n"
      "Y=9\r\n[Last]\r\nZ=0\r\n";
  const std::string after = WindowPositionFile::update(before, {-10, 20});
  EXPECT_EQ(after,
            "; remembered by the emulator\r\n[Other]\r\nX=1\r\n[window position]\r\nY=20\r\n"
            "Note=kept\r\nY=9\r\nX=-10\r\n[Last]\r\nZ=0\r\n");
  EXPECT_EQ(WindowPositionFile::parse(after), (Point{-10, 20}));
  EXPECT_EQ(WindowPositionFile::update("", {5, 6}), "[WINDOW POSITION]\nX=5\nY=6\n");
}

class WindowPositionFileOnDisk : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/r50-position-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/r50emu.ini";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string contents(const std::string& path) const {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  std::string folder_, path_;
};

TEST_F(WindowPositionFileOnDisk, WritesAndReadsBack) {
  EXPECT_EQ(WindowPositionFile::read(path_), std::nullopt);
  ASSERT_TRUE(WindowPositionFile::write(path_, {300, 200}));
  EXPECT_EQ(WindowPositionFile::read(path_), (Point{300, 200}));
  ASSERT_TRUE(WindowPositionFile::write(path_, {-3, 4}));
  EXPECT_EQ(WindowPositionFile::read(path_), (Point{-3, 4}));
}

TEST_F(WindowPositionFileOnDisk, AnOversizedFileIsNeitherReadNorReplaced) {
  const std::string big =
      "[WINDOW POSITION]\nX=1\nY=2\n" + std::string(WindowPositionFile::kMaxBytes, ';');
  std::ofstream(path_, std::ios::binary) << big;
  EXPECT_EQ(WindowPositionFile::read(path_), std::nullopt);
  EXPECT_FALSE(WindowPositionFile::write(path_, {7, 8}));
  EXPECT_EQ(contents(path_), big);
}

// Another user's file linked under a name the save might pick for its new file stays as it was,
// and the position file stays a file of its own.
TEST_F(WindowPositionFileOnDisk, ALinkBesideTheFileIsNeverWrittenThrough) {
  const std::string victim = folder_ + "/victim";
  std::ofstream(victim, std::ios::binary) << "precious";
  ASSERT_EQ(symlink(victim.c_str(), (path_ + ".new").c_str()), 0);
  ASSERT_TRUE(WindowPositionFile::write(path_, {10, 20}));
  EXPECT_EQ(contents(victim), "precious");
  struct stat status {};
  ASSERT_EQ(lstat(path_.c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(WindowPositionFile::read(path_), (Point{10, 20}));
  // Nothing is left behind beside the file.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"r50emu.ini", "r50emu.ini.new", "victim"}));
}

TEST_F(WindowPositionFileOnDisk, AReplacedFileKeepsItsPermissions) {
  std::ofstream(path_, std::ios::binary) << "[WINDOW POSITION]\nX=1\nY=2\n";
  ASSERT_EQ(chmod(path_.c_str(), 0640), 0);
  ASSERT_TRUE(WindowPositionFile::write(path_, {3, 4}));
  struct stat status {};
  ASSERT_EQ(stat(path_.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
}

// A pipe or a folder in the file's place reads as no position at once, rather than waiting for
// a writer, and is not replaced at exit.
TEST_F(WindowPositionFileOnDisk, WhatIsNotARegularFileIsNeitherReadNorReplaced) {
  const struct {
    const char* what;
    int (*make)(const char* path);
    bool (*stillThere)(mode_t mode);
  } cases[] = {
      {"pipe", [](const char* path) { return mkfifo(path, 0600); },
       [](mode_t mode) { return S_ISFIFO(mode); }},
      {"folder", [](const char* path) { return mkdir(path, 0700); },
       [](mode_t mode) { return S_ISDIR(mode); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.make(path_.c_str()), 0);
    const std::string path = path_;
    const test::ChildOutcome outcome = test::runInChildProcess(
        [&path](std::string& output) {
          output += WindowPositionFile::read(path) ? "read " : "none ";
          output += WindowPositionFile::write(path, {5, 6}) ? "written" : "kept";
        },
        10);
    EXPECT_TRUE(outcome.finished) << "waited on the " << c.what;
    EXPECT_EQ(outcome.output, "none kept");
    struct stat status {};
    ASSERT_EQ(lstat(path_.c_str(), &status), 0);
    EXPECT_TRUE(c.stillThere(status.st_mode));
    std::filesystem::remove(path_);
  }
}

TEST_F(WindowPositionFileOnDisk, AnUnwritableFolderFailsQuietly) {
  EXPECT_FALSE(WindowPositionFile::write(folder_ + "/missing/r50emu.ini", {1, 1}));
}

struct PlacementCase {
  const char* what;
  std::optional<Point> remembered;
  Point expected;
};

class Placement : public testing::TestWithParam<PlacementCase> {};

// One 1280 x 1024 screen with a 40-pixel panel at the bottom, and a window of 630 x 478.
TEST_P(Placement, KeepsOrCentres) {
  const Rect screen{0, 0, 1280, 1024};
  const Rect work[] = {{0, 0, 1280, 984}};
  EXPECT_EQ(WindowPlacement::place(GetParam().remembered, 630, 478, work, screen), GetParam().expected)
      << GetParam().what;
}

constexpr Point kCentre{(1280 - 630) / 2, (1024 - 478) / 2};

INSTANTIATE_TEST_SUITE_P(
    Cases, Placement,
    testing::Values(PlacementCase{"nothing remembered", std::nullopt, kCentre},
                    PlacementCase{"on screen", Point{100, 50}, Point{100, 50}},
                    PlacementCase{"x = -10000", Point{-10000, 50}, kCentre},
                    PlacementCase{"far right", Point{1280 - 48, 50}, Point{1280 - 48, 50}},
                    PlacementCase{"a sliver only", Point{1280 - 47, 50}, kCentre},
                    PlacementCase{"partly off the left", Point{-630 + 48, 50}, Point{-630 + 48, 50}},
                    PlacementCase{"under the panel", Point{100, 984 - 47}, kCentre},
                    PlacementCase{"extreme values", Point{2147483647, -2147483647 - 1}, kCentre}));

TEST(WindowPlacement, APositionOnASecondScreenStands) {
  const Rect work[] = {{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
  EXPECT_EQ(WindowPlacement::place(Point{2000, 300}, 1260, 956, work, work[0]), (Point{2000, 300}));
  // A window larger than the screen is centred on it, off its edges evenly.
  EXPECT_EQ(WindowPlacement::place(std::nullopt, 1260 * 2, 956 * 2, work, work[0]),
            (Point{(1280 - 2520) / 2, (1024 - 1912) / 2}));
}

}  // namespace
}  // namespace r50::desktop

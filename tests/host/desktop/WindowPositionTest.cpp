/*
 * Checks how the desktop host remembers and restores its window. WindowPositionFile parses and
 * rewrites the text of an INI-style file holding X, Y and an optional scale, and reads and
 * replaces that file on disk. WindowPlacement decides where the window opens and at what scale.
 * The text tests pin the exact bytes update produces. Each disk test works in a fresh folder made
 * in SetUp and removed in TearDown. The placement tests check each expected result and also that
 * every key of the faceplate lands inside one work area.
 */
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
#include <vector>

#include "host/desktop/WindowPlacement.h"
#include "host/desktop/WindowPositionFile.h"
#include "tests/support/ChildProcess.h"

namespace r50::desktop {
namespace {

// One parse input and the position it must give; nullopt means the text yields no position at all.
struct ParseCase {
  const char* text;
  std::optional<Point> position;
};

class PositionFileText : public testing::TestWithParam<ParseCase> {};

TEST_P(PositionFileText, Reads) {
  EXPECT_EQ(WindowPositionFile::parse(GetParam().text), GetParam().position) << GetParam().text;
}

// The section name matches without regard to case or surrounding spaces, keys and values may be
// padded, CRLF endings and a leading plus are accepted. The last case is a C string, so the text
// ends at its embedded NUL and parse never sees the X after it.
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

// update rewrites the first Y of the matching section in place and leaves the later duplicate Y
// and the Note line alone. It appends the missing X at the end of that section, before [Last], in
// the file's own CRLF endings.
TEST(WindowPositionFile, UpdateKeepsEverythingElse) {
  const std::string before =
      "; remembered by the emulator\r\n[Other]\r\nX=1\r\n[window position]\r\nY=3\r\nNote=kept\r\n"
      "Y=9\r\n[Last]\r\nZ=0\r\n";
  const std::string after = WindowPositionFile::update(before, {-10, 20});
  EXPECT_EQ(after,
            "; remembered by the emulator\r\n[Other]\r\nX=1\r\n[window position]\r\nY=20\r\n"
            "Note=kept\r\nY=9\r\nX=-10\r\n[Last]\r\nZ=0\r\n");
  // Reading back after update gives the stored point, because parse takes the first entry and
  // update rewrites that same entry.
  EXPECT_EQ(WindowPositionFile::parse(after), (Point{-10, 20}));
  // With no file text, update writes a new section with plain LF endings.
  EXPECT_EQ(WindowPositionFile::update("", {5, 6}), "[WINDOW POSITION]\nX=5\nY=6\n");
}

// The scale sits beside X and Y; only a whole factor from 1 to 4 counts.
TEST(WindowPositionFile, ScaleIsKeptBesideThePosition) {
  // Only a SCALE inside the WINDOW POSITION section counts, the key is matched without regard to
  // case, and 0, 5 or trailing text give no scale.
  const struct {
    const char* text;
    std::optional<int> scale;
  } cases[] = {{"[WINDOW POSITION]\nX=1\nY=2\nScale=3\n", 3},
               {"[WINDOW POSITION]\nX=1\nY=2\n", std::nullopt},
               {"[Other]\nSCALE=2\n[WINDOW POSITION]\nX=1\n", std::nullopt},
               {"[WINDOW POSITION]\nSCALE=0\n", std::nullopt},
               {"[WINDOW POSITION]\nSCALE=5\n", std::nullopt},
               {"[WINDOW POSITION]\nSCALE=2x\n", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(WindowPositionFile::parseScale(c.text), c.scale) << c.text;

  // A stored scale replaces the existing SCALE line where it stands, between X and Y.
  const std::string written =
      WindowPositionFile::update("[WINDOW POSITION]\nX=1\nSCALE=1\nY=2\n", {4, 5}, 3);
  EXPECT_EQ(written, "[WINDOW POSITION]\nX=4\nSCALE=3\nY=5\n");
  // Without a scale to store, a remembered one stays.
  EXPECT_EQ(WindowPositionFile::parseScale(WindowPositionFile::update(written, {0, 0})), 3);
  // With no section yet, the scale line follows X and Y.
  EXPECT_EQ(WindowPositionFile::update("", {5, 6}, 2), "[WINDOW POSITION]\nX=5\nY=6\nSCALE=2\n");
}

class WindowPositionFileOnDisk : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so afterwards pattern holds the new folder's name and
    // each test starts in an empty folder of its own.
    char pattern[] = "/tmp/r50-position-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/r50emu.ini";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // Reads the whole file as bytes, so tests compare it exactly, line endings included.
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
  // The header plus kMaxBytes filler bytes is always longer than kMaxBytes.
  const std::string big =
      "[WINDOW POSITION]\nX=1\nY=2\n" + std::string(WindowPositionFile::kMaxBytes, ';');
  std::ofstream(path_, std::ios::binary) << big;
  EXPECT_EQ(WindowPositionFile::read(path_), std::nullopt);
  // write refuses rather than replacing the oversized file, and its bytes stay exactly as they
  // were.
  EXPECT_FALSE(WindowPositionFile::write(path_, {7, 8}));
  EXPECT_EQ(contents(path_), big);
}

// Another user's file linked under a name the save might pick for its new file stays as it was,
// and the position file stays a file of its own.
TEST_F(WindowPositionFileOnDisk, ALinkBesideTheFileIsNeverWrittenThrough) {
  const std::string victim = folder_ + "/victim";
  std::ofstream(victim, std::ios::binary) << "precious";
  // The link takes the name path_ + ".new", and write must still succeed without writing through
  // it.
  ASSERT_EQ(symlink(victim.c_str(), (path_ + ".new").c_str()), 0);
  ASSERT_TRUE(WindowPositionFile::write(path_, {10, 20}));
  EXPECT_EQ(contents(victim), "precious");
  struct stat status {};
  // lstat rather than stat, so a link left at path_ would show as a link and fail the regular-file
  // check.
  ASSERT_EQ(lstat(path_.c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(WindowPositionFile::read(path_), (Point{10, 20}));
  // Nothing is left behind beside the file.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    names.insert(entry.path().filename().string());
  }
  // Exactly three names: the planted link is still there, and no other temporary file remains.
  EXPECT_EQ(names, (std::set<std::string>{"r50emu.ini", "r50emu.ini.new", "victim"}));
}

TEST_F(WindowPositionFileOnDisk, AReplacedFileKeepsItsPermissions) {
  std::ofstream(path_, std::ios::binary) << "[WINDOW POSITION]\nX=1\nY=2\n";
  // The mode is set before write, so write must carry it over to the file that replaces this one.
  ASSERT_EQ(chmod(path_.c_str(), 0640), 0);
  ASSERT_TRUE(WindowPositionFile::write(path_, {3, 4}));
  struct stat status {};
  ASSERT_EQ(stat(path_.c_str(), &status), 0);
  // Only the permission bits are compared; the file-type bits are masked off.
  EXPECT_EQ(status.st_mode & 0777, 0640u);
}

// A pipe or a folder in the file's place reads as no position at once, rather than waiting for
// a writer, and is not replaced at exit.
TEST_F(WindowPositionFileOnDisk, WhatIsNotARegularFileIsNeitherReadNorReplaced) {
  const struct {
    const char* what;
    // make creates the object at the path and returns 0 on success; stillThere checks the mode
    // lstat sees once the calls are done.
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
    // The calls run in a child process given 10 to finish. If opening the pipe blocks waiting for
    // a writer, outcome.finished is false instead of the test hanging.
    const test::ChildOutcome outcome = test::runInChildProcess(
        [&path](std::string& output) {
          output += WindowPositionFile::read(path) ? "read " : "none ";
          output += WindowPositionFile::canWrite(path) ? "writable " : "refused ";
          output += WindowPositionFile::write(path, {5, 6}) ? "written" : "kept";
        },
        10);
    EXPECT_TRUE(outcome.finished) << "waited on the " << c.what;
    // All three calls must refuse, reported in this order.
    EXPECT_EQ(outcome.output, "none refused kept");
    struct stat status {};
    ASSERT_EQ(lstat(path_.c_str(), &status), 0);
    EXPECT_TRUE(c.stillThere(status.st_mode));
    // Removed so the next case can create its own object at the same path.
    std::filesystem::remove(path_);
  }
}

TEST_F(WindowPositionFileOnDisk, AnUnwritableFolderFailsQuietly) {
  // The parent folder does not exist, so nothing can be created at this path.
  EXPECT_FALSE(WindowPositionFile::canWrite(folder_ + "/missing/r50emu.ini"));
  EXPECT_FALSE(WindowPositionFile::write(folder_ + "/missing/r50emu.ini", {1, 1}));
  // A missing file in a folder that takes files can be written.
  EXPECT_TRUE(WindowPositionFile::canWrite(path_));
}

struct PlacementCase {
  const char* what;
  std::optional<Point> remembered;
  int scale;
  std::vector<Rect> workAreas;  // the primary screen first
  Placement expected;
};

// A 1280 x 1024 screen with a 40-pixel panel at the bottom; the faceplate is 630 x 478 and its
// keys span x 462..591, y 43..391 at scale 1.
const std::vector<Rect> kOneScreen{{0, 0, 1280, 984}};
// The second screen starts at x = 1280. A window centred on it at scale 2 opens at (1280 + (1920 -
// 1260) / 2, (1080 - 956) / 2) = (1610, 62).
const std::vector<Rect> kTwoScreens{{0, 0, 1280, 984}, {1280, 0, 1920, 1080}};
// (1280 - 630) / 2 = 325 and (984 - 478) / 2 = 253.
constexpr Point kCentre{(1280 - 630) / 2, (984 - 478) / 2};
// At scale 2 the faceplate is 1260 x 956, giving (10, 14).
constexpr Point kCentreAt2{(1280 - 1260) / 2, (984 - 956) / 2};

TEST(WindowPlacement, KeysAreAlwaysOnAScreenAndTheScaleFits) {
  // The rect is x, y, width, height: 462 + 129 = 591 and 43 + 348 = 391, the key spans given
  // above.
  EXPECT_EQ(WindowPlacement::keysArea(), (Rect{462, 43, 129, 348}));
  // A remembered point is kept only while all the keys fit in one work area; otherwise the window
  // is centred. For example, x = 689 puts the keys' right edge at 689 + 591 = 1280, but 690
  // reaches 1281 and gives kCentre. The scale drops to the largest that fits, never below 1. At 4
  // (2520 x 1912) and 3 (1890 x 1434) the faceplate is too big for 1280 x 984, so 2 is used, and
  // the third field reads true.
  const PlacementCase cases[] = {
      {"nothing remembered", std::nullopt, 1, kOneScreen, {kCentre, 1, false}},
      {"on screen", Point{100, 50}, 1, kOneScreen, {{100, 50}, 1, false}},
      {"x = -10000", Point{-10000, 50}, 1, kOneScreen, {kCentre, 1, false}},
      {"keys at the right edge", Point{1280 - 591, 50}, 1, kOneScreen, {{689, 50}, 1, false}},
      {"a key past the right edge", Point{1280 - 590, 50}, 1, kOneScreen, {kCentre, 1, false}},
      {"faceplate off the left, keys on", Point{-462, 50}, 1, kOneScreen, {{-462, 50}, 1, false}},
      {"a key off the left", Point{-463, 50}, 1, kOneScreen, {kCentre, 1, false}},
      {"keys just above the panel", Point{100, 984 - 391}, 1, kOneScreen, {{100, 593}, 1, false}},
      {"a key under the panel", Point{100, 984 - 390}, 1, kOneScreen, {kCentre, 1, false}},
      {"extreme values", Point{2147483647, -2147483647 - 1}, 1, kOneScreen, {kCentre, 1, false}},
      {"scale 2 fits", std::nullopt, 2, kOneScreen, {kCentreAt2, 2, false}},
      {"scale 4 lowered to 2", std::nullopt, 4, kOneScreen, {kCentreAt2, 2, true}},
      // What a scale-4 window centred on this screen used to open at, and save.
      {"scale 4 at (-620,-444)", Point{-620, -444}, 4, kOneScreen, {kCentreAt2, 2, true}},
      {"scale 3 at a good place", Point{5, 5}, 3, kOneScreen, {{5, 5}, 2, true}},
      {"on the second screen", Point{2000, 250}, 2, kTwoScreens, {{2000, 250}, 2, false}},
      {"a key under the second screen",
       Point{2000, 300},
       2,
       kTwoScreens,
       {{1280 + 330, 62}, 2, false}},
      // The second screen takes 3 across but not down.
      {"scale 4 on the second screen", Point{1400, 50}, 4, kTwoScreens, {{1400, 50}, 2, true}},
      {"a screen that is gone", Point{3500, 300}, 1, kOneScreen, {kCentre, 1, false}},
      {"gone, centred on the primary",
       Point{3500, 300},
       1,
       {{0, 0, 1280, 984}, {-1920, 0, 1920, 1080}},
       {kCentre, 1, false}},
      // Smaller than the faceplate: the keys are pulled onto the screen.
      {"tiny screen", std::nullopt, 1, {{0, 0, 500, 380}}, {{500 - 591, -43}, 1, false}},
      {"tiny screen elsewhere",
       std::nullopt,
       3,
       {{100, 200, 500, 380}},
       {{100 + 500 - 591, 200 - 43}, 1, true}},
  };
  for (const PlacementCase& c : cases) {
    // On a screen smaller than the faceplate the keys are pulled inside it. On 500 x 380 the keys'
    // right edge meets the screen's (500 - 591 = -91) and their top meets its top (-43). Points
    // whose sums with the key offsets pass the int range also end centred.
    const Placement placed = WindowPlacement::place(c.remembered, c.scale, c.workAreas);
    EXPECT_EQ(placed, c.expected) << c.what << ": got (" << placed.at.x << "," << placed.at.y
                                  << ") scale " << placed.scale;
    // Whatever the case, every key ends up on one of the screens.
    const Rect keys = WindowPlacement::keysArea().scaled(placed.scale);
    bool onScreen = false;
    // onScreen turns true once any single area holds all four edges of the keys.
    for (const Rect& area : c.workAreas) {
      onScreen = onScreen || (placed.at.x + keys.x >= area.x && placed.at.y + keys.y >= area.y &&
                              placed.at.x + keys.right() <= area.right() &&
                              placed.at.y + keys.bottom() <= area.bottom());
    }
    EXPECT_TRUE(onScreen) << c.what;
  }
}

}  // namespace
}  // namespace r50::desktop

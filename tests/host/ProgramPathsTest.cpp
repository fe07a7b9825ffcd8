#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/ProgramPaths.h"

namespace r50::host {
namespace {

TEST(ProgramPaths, CutOnlyTheProgramFilesOwnExtension) {
  struct Case {
    const char* program;
    const char* flash;
    const char* windowPosition;
  };
  const Case cases[] = {
      {"/opt/r50/r50.exe", "/opt/r50/r50.dat", "/opt/r50/r50.ini"},
      {"/home/u/.local/bin/r50emu", "/home/u/.local/bin/r50emu.dat", "/home/u/.local/bin/r50emu.ini"},
      {"/srv/emu.v2/r50emu", "/srv/emu.v2/r50emu.dat", "/srv/emu.v2/r50emu.ini"},
      {"r50emu", "r50emu.dat", "r50emu.ini"},
      {"./build/r50emu.bin", "./build/r50emu.dat", "./build/r50emu.ini"},
      {"/x/r50.tar.gz", "/x/r50.tar.dat", "/x/r50.tar.ini"},
      {"/x/.r50", "/x/.r50.dat", "/x/.r50.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    ProgramPaths paths = derivePaths(c.program);
    EXPECT_EQ(paths.flash, c.flash);
    EXPECT_EQ(paths.windowPosition, c.windowPosition);
  }
}

TEST(ProgramPaths, TheRunningProgramIsFoundEvenWhenStartedThroughARelativeName) {
  std::string self = runningProgramPath("host_tests");
  EXPECT_EQ(self.front(), '/');
  EXPECT_NE(self.find("host_tests"), std::string::npos);
}

// An installed program's files: the XDG base folders when they are absolute paths, else their
// defaults below the home folder.
TEST(ProgramPaths, AnInstalledProgramsFilesAreInTheUsersDataAndConfigFolders) {
  struct Case {
    UserFolders folders;
    const char* flash;
    const char* windowPosition;
  };
  const Case cases[] = {
      {{"/home/u", "", ""}, "/home/u/.local/share/r50emu/r50emu.dat", "/home/u/.config/r50emu/r50emu.ini"},
      {{"/home/u", "/data", "/conf/"}, "/data/r50emu/r50emu.dat", "/conf/r50emu/r50emu.ini"},
      // A relative folder is to be ignored, not taken from wherever the program was started.
      {{"/home/u/", "data", "./conf"}, "/home/u/.local/share/r50emu/r50emu.dat", "/home/u/.config/r50emu/r50emu.ini"},
      {{"", "/data", "/conf"}, "/data/r50emu/r50emu.dat", "/conf/r50emu/r50emu.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folders.home + " | " + c.folders.dataHome + " | " + c.folders.configHome);
    const ProgramPaths paths = userPaths(c.folders);
    EXPECT_EQ(paths.flash, c.flash);
    EXPECT_EQ(paths.windowPosition, c.windowPosition);
    EXPECT_TRUE(paths.inUserFolders);
  }
}

// A program in a folder of its own keeps its files beside itself; an installed one (bin/ with its
// desktop entry in share/) or one whose folder it may not write does not, even for the superuser.
TEST(ProgramPaths, TheProgramsFilesAreBesideItOnlyWhereItMayWrite) {
  char pattern[] = "/tmp/r50-paths-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string root = pattern;
  const UserFolders user{"/home/u", "", ""};
  std::filesystem::create_directories(root + "/build");
  std::filesystem::create_directories(root + "/usr/bin");
  std::filesystem::create_directories(root + "/usr/share/applications");
  std::filesystem::create_directories(root + "/copy/bin");
  std::ofstream(root + "/usr/share/applications/r50emu.desktop") << "[Desktop Entry]\n";

  const ProgramPaths built = programPaths(root + "/build/r50emu", user);
  EXPECT_EQ(built.flash, root + "/build/r50emu.dat");
  EXPECT_FALSE(built.inUserFolders);
  // A bin/ folder alone does not make a program installed.
  EXPECT_EQ(programPaths(root + "/copy/bin/r50emu", user).flash, root + "/copy/bin/r50emu.dat");

  const ProgramPaths installed = programPaths(root + "/usr/bin/r50emu", user);
  EXPECT_EQ(installed.flash, "/home/u/.local/share/r50emu/r50emu.dat");
  EXPECT_EQ(installed.windowPosition, "/home/u/.config/r50emu/r50emu.ini");
  // With no home folder at all, beside the program is the only place left.
  EXPECT_FALSE(programPaths(root + "/usr/bin/r50emu", UserFolders{}).inUserFolders);

  // A folder the program may not write (the superuser may write any).
  ASSERT_EQ(chmod((root + "/build").c_str(), 0555), 0);
  if (geteuid() != 0) {
    EXPECT_TRUE(programPaths(root + "/build/r50emu", user).inUserFolders);
  }
  chmod((root + "/build").c_str(), 0755);
  std::filesystem::remove_all(root);
}

// The folders of an installed program's files are made for it, for its user only.
TEST(ProgramPaths, TheUsersFoldersAreMadeWhenMissing) {
  char pattern[] = "/tmp/r50-home-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string home = pattern;
  const ProgramPaths paths = userPaths({home, "", home + "/conf"});
  makeUserFolders(paths);
  struct stat data {};
  ASSERT_EQ(stat((home + "/.local/share/r50emu").c_str(), &data), 0);
  EXPECT_TRUE(S_ISDIR(data.st_mode));
  EXPECT_EQ(data.st_mode & 0777, 0700u);
  EXPECT_TRUE(std::filesystem::is_directory(home + "/conf/r50emu"));
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace r50::host

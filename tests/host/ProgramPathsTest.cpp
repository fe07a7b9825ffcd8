#include <gtest/gtest.h>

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

}  // namespace
}  // namespace r50::host

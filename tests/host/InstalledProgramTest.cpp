// The program as `make install` puts it on a system: the program, its icon and its desktop
// entry under PREFIX (staged under DESTDIR here). Installed, its own folder is not its to write:
// it keeps the unit's settings in the user's data folder and the window position in the user's
// config folder, and finds them there again on the next start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/platform/PosixFlashFile.h"
#include "storage/DataStorage.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct ShellRun {
  int status = -1;
  std::string output;
};

ShellRun shell(const std::string& command) {
  ShellRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string text(const std::string& file) {
  std::ostringstream content;
  content << std::ifstream(file).rdbuf();
  return content.str();
}

class InstalledProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/r50-install-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    chmod(bin().c_str(), 0755);
    std::filesystem::remove_all(root_);
  }
  std::string bin() const { return root_ + "/stage/usr/local/bin"; }

  // Starts the installed window off screen, lets the unit run once the program has said where its
  // files are (from then on SIGTERM is the program's to handle) and its flash file is there, and
  // powers it off with SIGTERM as a desktop session ending would.
  ShellRun runWindow() const {
    return shell("cd '" + root_ + "' && env -u XDG_CONFIG_HOME HOME='" + root_ + "/home' XDG_DATA_HOME='" + root_ +
                 "/data' QT_QPA_PLATFORM=offscreen PULSE_SERVER=unix:/nonexistent/sound sh -c '" + bin() +
                 "/r50emu >out.txt 2>&1 & p=$!; i=0; while ! { grep -q \"settings in\" out.txt && "
                 "[ -s data/r50emu/r50emu.dat ]; } && [ $i -lt 1500 ]; do sleep 0.02; i=$((i+1)); done; "
                 "sleep 0.5; kill -TERM $p; wait $p; s=$?; cat out.txt; exit $s'");
  }

  std::string root_;
};

TEST_F(InstalledProgram, KeepsItsSettingsInTheUsersFoldersAcrossRuns) {
  const ShellRun install = shell(std::string("make -s -C '") + R50_SOURCE_DIR + "' install-built BUILD='" +
                                 R50_BUILD_DIR + "' DESTDIR='" + root_ + "/stage'");
  ASSERT_EQ(install.status, 0) << install.output;
  const std::string share = root_ + "/stage/usr/local/share";
  EXPECT_TRUE(std::filesystem::exists(bin() + "/r50emu"));
  EXPECT_TRUE(std::filesystem::exists(share + "/icons/hicolor/scalable/apps/r50emu.svg"));
  const std::string entry = text(share + "/applications/r50emu.desktop");
  for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nExec=r50emu\n", "\nIcon=r50emu\n",
                           "\nName=R-50 Emulator\n"}) {
    EXPECT_THAT(entry, HasSubstr(line));
  }
  // Nobody may write the program's folder; the superuser could, but an installed program leaves
  // it alone all the same.
  ASSERT_EQ(chmod(bin().c_str(), 0555), 0);

  const std::string flash = root_ + "/data/r50emu/r50emu.dat";
  const std::string position = root_ + "/home/.config/r50emu/r50emu.ini";
  const ShellRun help = shell("env -u XDG_CONFIG_HOME HOME='" + root_ + "/home' XDG_DATA_HOME='" + root_ + "/data' " +
                              bin() + "/r50emu --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.output, HasSubstr(flash + "\n"));
  EXPECT_THAT(help.output, HasSubstr(position + "\n(in your own folders"));

  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const ShellRun window = runWindow();
    EXPECT_EQ(window.status, 0) << window.output;
    EXPECT_THAT(window.output, HasSubstr("r50emu: settings in " + flash + ", window position in " + position + "\n"));
    // The flash file was usable, and holds the settings the power-off saved.
    EXPECT_THAT(window.output, Not(HasSubstr("the settings will not be kept")));
    r50::platform::PosixFlashFile file(flash);
    r50::DataStorage store;
    EXPECT_NE(store.load(&file), r50::DataStorage::LoadedBank::None);
    EXPECT_THAT(text(position), HasSubstr("[WINDOW POSITION]"));
    // Nothing was put beside the program.
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(bin())) files += e.path().filename() == "r50emu" ? 0 : 1;
    EXPECT_EQ(files, 0u);
  }
}

}  // namespace

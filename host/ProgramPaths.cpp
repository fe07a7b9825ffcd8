#include "host/ProgramPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace r50::host {

namespace {

constexpr const char* kName = "r50emu";

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// A base folder from its variable, or `fallback` below the home folder when the variable is not
// an absolute path (relative values are to be ignored).
std::filesystem::path baseFolder(const std::string& given, const std::string& home, const char* fallback) {
  if (!given.empty() && given.front() == '/') return given;
  return std::filesystem::path(home) / fallback;
}

}  // namespace

ProgramPaths derivePaths(const std::string& programPath) {
  const std::filesystem::path program(programPath);
  std::filesystem::path base = program.parent_path() / program.stem();
  // A name that is only an extension-like dot file (".r50") has no extension of its own.
  if (program.stem().empty()) base = program;
  return {base.string() + ".dat", base.string() + ".ini", false};
}

UserFolders userFoldersFromEnvironment() {
  UserFolders folders{environment("HOME"), environment("XDG_DATA_HOME"), environment("XDG_CONFIG_HOME")};
  if (folders.home.empty()) {
    // Without $HOME, the home folder the account names.
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
      folders.home = found->pw_dir;
    }
  }
  return folders;
}

ProgramPaths userPaths(const UserFolders& folders) {
  const std::filesystem::path data = baseFolder(folders.dataHome, folders.home, ".local/share") / kName;
  const std::filesystem::path config = baseFolder(folders.configHome, folders.home, ".config") / kName;
  return {(data / kName).string() + ".dat", (config / kName).string() + ".ini", true};
}

bool keepsFilesBesideItself(const std::string& programPath) {
  std::filesystem::path folder = std::filesystem::path(programPath).parent_path();
  if (folder.empty()) folder = ".";
  if (::access(folder.c_str(), W_OK) != 0) return false;
  std::error_code ignored;
  const bool installed = folder.filename() == "bin" &&
                         std::filesystem::exists(folder.parent_path() / "share/applications/r50emu.desktop", ignored);
  return !installed;
}

ProgramPaths programPaths(const std::string& programPath, const UserFolders& folders) {
  // With no home folder at all there is nowhere else to go.
  if (keepsFilesBesideItself(programPath) || (folders.home.empty() && folders.dataHome.empty())) {
    return derivePaths(programPath);
  }
  return userPaths(folders);
}

void makeUserFolders(const ProgramPaths& paths) {
  if (!paths.inUserFolders) return;
  for (const std::string& file : {paths.flash, paths.windowPosition}) {
    if (file.empty()) continue;
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    std::error_code ignored;
    if (std::filesystem::create_directories(folder, ignored)) {
      std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
    }
  }
}

std::string runningProgramPath(const char* argv0) {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && !self.empty()) return self.string();
  return argv0 != nullptr ? std::string(argv0) : std::string("r50emu");
}

}  // namespace r50::host

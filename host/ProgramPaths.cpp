#include "host/ProgramPaths.h"

#include <filesystem>
#include <system_error>

namespace r50::host {

ProgramPaths derivePaths(const std::string& programPath) {
  const std::filesystem::path program(programPath);
  std::filesystem::path base = program.parent_path() / program.stem();
  // A name that is only an extension-like dot file (".r50") has no extension of its own.
  if (program.stem().empty()) base = program;
  return {base.string() + ".dat", base.string() + ".ini"};
}

std::string runningProgramPath(const char* argv0) {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && !self.empty()) return self.string();
  return argv0 != nullptr ? std::string(argv0) : std::string("r50emu");
}

}  // namespace r50::host

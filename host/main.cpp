// Process entry of the R-50 emulator.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "host/CommandLine.h"
#include "host/ProgramPaths.h"
#include "host/headless/HeadlessRunner.h"

int main(int argc, char** argv) {
  using namespace r50::host;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const CommandLineResult parsed = parseCommandLine(arguments);
  if (!parsed.commandLine) {
    std::cerr << "r50emu: " << parsed.error << "\n";
    return 2;
  }
  const CommandLine& line = *parsed.commandLine;
  if (line.showHelp) {
    std::cout << usageText();
    return 0;
  }
  if (line.showVersion) {
    std::cout << "r50emu " << R50_VERSION << "\n";
    return 0;
  }
  if (!line.headless) {
    std::cerr << "r50emu: this build has no faceplate window yet; run the device with --headless\n";
    return 2;
  }

  HeadlessOptions options;
  options.realtime = line.realtime;
  options.runForMs = line.runForMs;
  options.mode = selectStartMode(line.words);
  options.paths = derivePaths(runningProgramPath(argv[0]));
  if (!line.flashPath.empty()) options.paths.flash = line.flashPath;
  const int status = runHeadless(options, std::cout);
  // The device's task threads are never stopped one by one: the process simply ends.
  std::cout.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}

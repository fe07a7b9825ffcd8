// Process entry of the R-50 emulator.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "host/CommandLine.h"
#include "host/PrintableText.h"
#include "host/ProgramPaths.h"
#include "host/TerminationSignals.h"
#include "host/desktop/DesktopRunner.h"
#include "host/headless/HeadlessRunner.h"
#include "host/headless/KeyScript.h"

int main(int argc, char** argv) {
  using namespace r50::host;
  // Before any thread exists: SIGTERM and SIGINT are taken by the watcher alone.
  blockTerminationSignals();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const CommandLineResult parsed = parseCommandLine(arguments);
  if (!parsed.commandLine) {
    std::cerr << "r50emu: " << parsed.error << "\n";
    return 2;
  }
  const CommandLine& line = *parsed.commandLine;
  // Beside the program, or in the user's own folders for an installed one.
  const ProgramPaths files = programPaths(runningProgramPath(argv[0]), userFoldersFromEnvironment());
  if (line.showHelp) {
    std::cout << usageText(files);
    return 0;
  }
  if (line.showVersion) {
    std::cout << "r50emu " << R50_VERSION << "\n";
    return 0;
  }
  if (std::string problem = checkInputFiles(line); !problem.empty()) {
    std::cerr << "r50emu: " << problem << "\n";
    return 2;
  }
  if (!line.headless) {
    r50::desktop::DesktopOptions desktop;
    desktop.scale = line.scale;
    desktop.scaleGiven = line.scaleGiven;
    desktop.skinFile = line.skinFile;
    desktop.mode = selectStartMode(line.words);
    desktop.paths = files;
    if (!line.flashPath.empty()) desktop.paths.flash = line.flashPath;
    // Where the settings go, once the window has somewhere to open (else it only says why not).
    if (r50::desktop::missingDisplayMessage().empty()) {
      ProgramPaths ownFiles = files;
      if (!line.flashPath.empty()) ownFiles.flash.clear();
      makeUserFolders(ownFiles);
      std::cout << "r50emu: settings in " << printableText(desktop.paths.flash) << ", window position in "
                << printableText(desktop.paths.windowPosition) << std::endl;
    }
    desktop.serialDevice = line.serialDevice;
    const int status = r50::desktop::runDesktop(argv[0], desktop, std::cerr);
    std::fflush(nullptr);
    std::_Exit(status);
  }

  HeadlessOptions options;
  options.realtime = line.realtime;
  options.runForMs = line.runForMs;
  options.mode = selectStartMode(line.words);
  options.paths = files;
  // Scripted runs repeat exactly and leave the desktop's settings alone: without --flash they
  // start from a fresh flash in memory, never from the file the window uses.
  options.paths.flash = line.flashPath;
  options.screenshotFile = line.screenshotFile;
  options.wavFile = line.wavFile;
  options.updateExpected = line.updateExpected;
  options.recordFile = line.recordFile;
  options.serialDevice = line.serialDevice;
  options.randomKeysSeed = line.randomKeysSeed;
  if (!line.scriptFile.empty()) {
    KeyScriptResult loaded = loadKeyScript(line.scriptFile);
    if (!loaded.script) {
      std::cerr << "r50emu: " << loaded.error << "\n";
      return 2;
    }
    for (const std::string& warning : loaded.script->warnings) std::cerr << "r50emu: warning: " << warning << "\n";
    options.script = std::move(loaded.script);
  }
  if (std::string problem = checkHeadlessOptions(options); !problem.empty()) {
    std::cerr << "r50emu: " << problem << "\n";
    return 2;
  }
  const int status = runHeadless(options, std::cout, std::cerr);
  // The device's task threads are never stopped one by one: the process simply ends.
  std::cout.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}

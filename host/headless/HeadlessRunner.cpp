#include "host/headless/HeadlessRunner.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "foundation/DeviceHeap.h"
#include "host/PrintableText.h"
#include "host/TerminationSignals.h"
#include "host/headless/RandomKeyWalk.h"
#include "host/headless/ScriptPlayer.h"
#include "host/lcd/GifRecorder.h"
#include "host/headless/UnitWalkDevice.h"
#include "host/headless/WavFile.h"
#include "host/lcd/ScreenCheck.h"
#include "host/platform/SoundTimeline.h"
#include "host/platform/HostPlatform.h"
#include "host/platform/DataPort.h"
#include "kernel/Initialization.h"
#include "unit/UnitTaskTable.h"
#include "kernel/Kernel.h"
#include "kernel/TickThread.h"
#include "services/EventGenerator.h"

namespace r50::host {

namespace {

// The first task switches of the run, recorded under the kernel lock without allocating.
struct StartupTrace {
  static constexpr int kCapacity = 16;
  const char* names[kCapacity] = {};
  int count = 0;

  static void record(void* context, const Task*, const Task* to) {
    auto* trace = static_cast<StartupTrace*>(context);
    if (trace->count < kCapacity) trace->names[trace->count++] = to->name();
  }
};

// What the report shows of the device, copied inside the interrupt bracket. Nothing there may
// use the host's allocator, which a stopped task may be holding; the text is built afterwards.
struct DeviceSnapshot {
  static constexpr int kMaxTasks = 32;
  struct Names {
    const char* names[kMaxTasks] = {};
    int count = 0;
    void add(const char* name) {
      if (count < kMaxTasks) names[count++] = name;
    }
    bool contains(const char* name) const {
      for (int i = 0; i < count; ++i) {
        if (std::string_view(names[i]) == name) return true;
      }
      return false;
    }
    std::string joined() const {
      std::string text;
      for (int i = 0; i < count; ++i) (text += i == 0 ? "" : ", ") += names[i];
      return text.empty() ? "none" : text;
    }
  };
  Names order, ready, blocked;
  const char* running = "none";
  std::uint32_t switches = 0, ticks = 0, deviceMs = 0;
  std::int32_t heapInUse = 0, heapPeak = 0;

  void addAll(Names& names, const TaskList& list) {
    for (const Task* task = list.head(); task != nullptr; task = TaskList::next(*task)) {
      names.add(task->name());
    }
  }
};

const char* modeName(const StartMode& mode) {
  switch (mode.testMode) {
    case 1:
      return "factory test (TEST)";
    case 2:
      return "LCD test (LCDTEST)";
    case 3:
      return "tuning test (TUNINGTEST)";
    default:
      return "normal";
  }
}

// Whether two paths name the same file: the same inode when both exist, else the same place once
// links and dots are resolved.
bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  if (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0) {
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }
  std::error_code failed;
  const auto canonicalA = std::filesystem::weakly_canonical(a, failed);
  if (failed) return false;
  const auto canonicalB = std::filesystem::weakly_canonical(b, failed);
  return !failed && canonicalA == canonicalB;
}

// A screenshot goes into a folder that exists; it makes a new file or replaces an ordinary one,
// never anything else, and never the unit's flash file.
std::string checkOutputFile(const std::string& path, const std::string& flash) {
  const std::string file = printableText(path);
  const std::size_t slash = path.rfind('/');
  if (slash != std::string::npos) {
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    const std::string shownFolder = printableText(folder);
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) {
      return "cannot write " + file + ": folder " + shownFolder + ": " + std::strerror(errno);
    }
    if (!S_ISDIR(info.st_mode)) return "cannot write " + file + ": " + shownFolder + " is not a folder";
  }
  struct stat target {};
  if (lstat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISLNK(target.st_mode)) {
    return "cannot write " + file + ": it exists and is not an ordinary file";
  }
  if (!flash.empty() && sameFile(path, flash)) {
    return "cannot write " + file + ": it is the flash file that holds the unit's settings";
  }
  return {};
}

}  // namespace

std::string checkHeadlessOptions(const HeadlessOptions& options) {
  if (!options.screenshotFile.empty()) {
    if (std::string error = checkOutputFile(options.screenshotFile, options.paths.flash);
        !error.empty()) {
      return error;
    }
  }
  if (!options.wavFile.empty()) {
    if (std::string error = checkOutputFile(options.wavFile, options.paths.flash); !error.empty()) {
      return error;
    }
  }
  if (!options.recordFile.empty()) {
    if (std::string error = checkOutputFile(options.recordFile, options.paths.flash);
        !error.empty()) {
      return error;
    }
  }
  if (!options.script) return {};
  for (const ScriptStep& step : options.script->steps) {
    if (options.runForMs != 0 && step.atMs > options.runForMs) {
      return "script line " + std::to_string(step.line) + " acts at " +
             std::to_string(step.atMs) + " ms, after the end of the run (--run-for " +
             std::to_string(options.runForMs) + "ms)";
    }
    if (step.kind == ScriptStep::Kind::Screenshot ||
        (step.kind == ScriptStep::Kind::Expect && options.updateExpected)) {
      if (std::string error = checkOutputFile(step.file, options.paths.flash); !error.empty()) {
        return "script line " + std::to_string(step.line) + ": " + error;
      }
    }
  }
  return {};
}

int runHeadless(const HeadlessOptions& options, std::ostream& report, std::ostream& errors) {
  // The platform lives as long as the process: the device's threads keep using it.
  auto* host = new platform::HostPlatform(options.realtime ? platform::HostPlatform::Time::Real
                                                           : platform::HostPlatform::Time::Virtual,
                                          options.paths.flash, /*freshFlashInMemory=*/true);
  platform::Clock* clock = &host->clock();
  auto* trace = new StartupTrace;

  // This thread acts at given device times, so it waits on the device clock like the tick does.
  std::unique_ptr<platform::Sleeper> sleeper = clock->createSleeper();
  const auto hostStart = std::chrono::steady_clock::now();
  // Script times count from the moment the device starts.
  const std::uint32_t start = clock->milliseconds();

  // The sound as it is heard, from the first moment on.
  platform::SoundTimeline* sound = nullptr;
  if (!options.wavFile.empty()) {
    sound = new platform::SoundTimeline;
    host->wave().setTimeline(sound);
  }

  // The screen is recorded from the moment the device starts.
  std::unique_ptr<lcd::GifRecorder> recording;
  std::string recordError;
  if (!options.recordFile.empty()) {
    recording = lcd::GifRecorder::start(host->lcd(), *clock, options.recordFile, &recordError);
  }
  host->setSerial(platform::openDataPortForRun(options.serialDevice, report, errors));

  // Record the start-up from the very first switch on.
  Device& device = startDevice(host->platform(), options.mode, {&StartupTrace::record, trace, kUnitTaskTable});

  lcd::LcdImage& lcdImage = host->lcd();
  ScriptPlayer player(options.script.value_or(KeyScript{}), device.kernel, *sleeper,
                      [&lcdImage](const std::string& file) {
                        std::string error;
                        return lcdImage.writePng(file, &error) ? std::string() : error;
                      });

  player.setScreenChecker(
      [&lcdImage](const std::string& file) {
        std::uint8_t pixels[platform::LcdPanel::kFrameBytes];
        std::uint32_t palette[lcd::LcdImage::kLevels];
        lcdImage.snapshot(pixels, palette);
        return lcd::checkScreen(pixels, palette, file).problem;
      },
      options.updateExpected);

  // SIGTERM and SIGINT power the unit off; the run then ends as it does after PWR held.
  watchTerminationSignals(&requestDevicePowerOff, [host] { return host->exitRequested(); });

  std::optional<std::uint32_t> end;
  if (options.runForMs != 0) {
    end = options.runForMs;
  } else if (options.script) {
    end = options.script->lengthMs;
  } else {
    report << "No --run-for and no script: the run lasts until the unit powers off (PWR held for a "
              "second, SIGTERM or SIGINT).\n";
    report.flush();
  }
  std::optional<WalkResult> walk;
  if (options.randomKeysSeed) {
    // The device lives as long as the process, and so does the crash note that names it.
    auto* unit = new UnitWalkDevice(device.kernel, *sleeper, start, [host] { return host->exitRequested(); });
    noteWalkOnCrash(*options.randomKeysSeed, *unit);
    walk = runRandomKeyWalk(*unit, {*options.randomKeysSeed, end.value_or(kDefaultWalkMs)});
  } else {
    player.run(start, end, [host] { return host->exitRequested(); });
  }
  if (!options.screenshotFile.empty()) player.takeScreenshot(options.screenshotFile);
  const bool recorded = recording != nullptr && recording->stop(&recordError);

  Kernel& kernel = device.kernel;
  DeviceSnapshot snapshot;
  {
    Kernel::Interrupt interrupt(kernel);
    if (kernel.currentTask() != nullptr) snapshot.running = kernel.currentTask()->name();
    snapshot.addAll(snapshot.ready, kernel.readyList());
    snapshot.addAll(snapshot.blocked, kernel.blockedList());
    snapshot.switches = kernel.switchCount();
    snapshot.ticks = device.tick.tickCount();
    snapshot.deviceMs = clock->milliseconds() - start;
    snapshot.heapInUse = deviceHeap().bytesInUse();
    snapshot.heapPeak = deviceHeap().peakBytesInUse();
    // Each task once, at its first turn: later turns (the ping cycle's) are not start-up.
    for (int i = 0; i < trace->count; ++i) {
      if (!snapshot.order.contains(trace->names[i])) snapshot.order.add(trace->names[i]);
    }
  }
  std::string wavError;
  const bool wavWritten = sound != nullptr && writeWav(options.wavFile, sound->heard(snapshot.deviceMs), &wavError);
  const double hostSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - hostStart).count();

  report << "R-50 emulator, headless, " << (options.realtime ? "real time" : "virtual time")
         << ": ran " << snapshot.deviceMs << " ms of device time in " << std::fixed
         << std::setprecision(3) << hostSeconds << " s of host time.\n"
         << "Start mode: " << modeName(options.mode)
         << (options.mode.alarmsEnabled ? ", alarms on" : ", alarms off") << ".\n"
         << "Flash file: "
         << (options.paths.flash.empty() ? std::string("fresh, in memory (no --flash given)")
                                         : printableText(options.paths.flash))
         << "\n"
         << "Task start-up order: " << snapshot.order.joined() << "\n"
         << "Running now: " << snapshot.running << "; ready: " << snapshot.ready.joined()
         << "; blocked: " << snapshot.blocked.joined() << "\n"
         << "Ticks: " << snapshot.ticks << "; task switches: " << snapshot.switches << "\n"
         << "Device heap: " << snapshot.heapInUse << " bytes in use, peak " << snapshot.heapPeak
         << " bytes.\n"
         << (host->exitRequested()
                 ? "The device powered off at " + std::to_string(host->exitAtMs() - start) + " ms.\n"
                 : std::string());
  if (options.script) {
    report << "Script: " << player.keysSent() << " key presses and releases sent.\n";
  }
  for (const std::string& file : player.screenshotsWritten()) {
    report << "Screenshot: " << printableText(file) << "\n";
  }
  for (const std::string& file : player.expectedWritten()) {
    report << "Expected image written: " << printableText(file) << "\n";
  }
  if (player.expectsChecked() != 0) {
    report << "Screen checks: " << player.expectsChecked() - static_cast<int>(player.expectFailures().size())
           << " of " << player.expectsChecked() << " match.\n";
  }
  if (wavWritten) report << "Sound: " << printableText(options.wavFile) << "\n";
  if (recorded) {
    report << "Recording: " << printableText(options.recordFile) << ", "
           << recording->framesWritten() << " frames, " << recording->hundredthsWritten() / 100
           << "." << std::setw(2) << std::setfill('0') << recording->hundredthsWritten() % 100
           << std::setfill(' ') << " s\n";
  }
  if (host->platform().serial != nullptr) {
    const DataLinkReceiver::Counts link = eventGenerator().dataLinkCounts();
    report << "Data link: data blocks begun " << link.blocksStarted << ", passed their check "
           << link.blocksPassed << ", failed it " << link.blocksFailed << ", refused "
           << link.blocksRefused << "; rate changes " << link.rateChanges << ".\n";
  }
  if (walk) report << "Random key walk, " << describeWalk(walk->figures) << ".\n";

  int status = 0;
  // The device powered off before the script ended: what the user asked for did not all happen,
  // unless all that is left is letting go of keys still held (PWR, held to switch off).
  if (const ScriptStep* next = player.nextStep(); next != nullptr && !player.onlyReleasesLeft()) {
    errors << "r50emu: the device powered off at " << snapshot.deviceMs
           << " ms; the script from line " << next->line << " on did not run\n";
    if (player.screenshotsLeft()) status = 1;
    // A screen that was never checked did not pass.
    if (player.expectsLeft() && !options.updateExpected && status == 0) status = 3;
    if (player.expectsLeft() && options.updateExpected) status = 1;
  }
  for (const std::string& failure : player.failures()) {
    errors << "r50emu: " << printableText(failure) << "\n";
    status = 1;
  }
  for (const std::string& failure : player.expectFailures()) errors << "r50emu: " << failure << "\n";
  if (!player.expectFailures().empty()) {
    std::string lines;
    for (int line : player.failedExpectLines()) (lines += lines.empty() ? "" : ", ") += std::to_string(line);
    errors << "r50emu: " << player.expectFailures().size() << " of " << player.expectsChecked()
           << " screen checks failed (script line" << (player.failedExpectLines().size() == 1 ? " " : "s ")
           << lines << ")\n";
    if (status == 0) status = 3;
  }
  if (!options.recordFile.empty() && !recorded) {
    errors << "r50emu: " << printableText(recordError) << "\n";
    status = 1;
  }
  if (sound != nullptr && !wavWritten) {
    errors << "r50emu: " << printableText(wavError) << "\n";
    status = 1;
  }
  if (walk && walk->failure) {
    errors << "r50emu: " << *walk->failure << "\n";
    status = 3;
  }
  return status;
}

}  // namespace r50::host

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

#include "host/PrintableText.h"
#include "host/TerminationSignals.h"
#include "host/headless/DeviceSnapshot.h"
#include "host/headless/RandomKeyWalk.h"
#include "host/headless/ScriptPlayer.h"
#include "host/headless/UnitWalkDevice.h"
#include "host/headless/WavFile.h"
#include "host/lcd/GifRecorder.h"
#include "host/lcd/ScreenCheck.h"
#include "host/platform/DataPort.h"
#include "host/platform/HostPlatform.h"
#include "host/platform/SoundTimeline.h"
#include "unit/UnitDevice.h"

namespace r50::host {

namespace {

const char* modeName(const StartMode& mode) {
  switch (mode.testMode) {
    case StartMode::FactoryTest:
      return "factory test (TEST)";
    case StartMode::LcdTest:
      return "LCD test (LCDTEST)";
    case StartMode::TuningTest:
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

// One headless run: the host it runs on, the unit, the keys played into it and what is written
// and reported at its end, in the order the steps are taken.
class HeadlessRun {
 public:
  HeadlessRun(const HeadlessOptions& options, std::ostream& report, std::ostream& errors)
      : options_(options), report_(report), errors_(errors) {}

  // The host platform, the sound and screen recording and the data port, ready before the unit
  // starts; the run's times count from the moment it starts.
  void prepareHost();
  // Starts the unit, recording its start-up from the very first switch on.
  void startUnit();
  // Plays the script, or the random key walk in its place, until the end of the run.
  void playKeys();
  // The final screenshot, the end of the screen recording, the device's state and the sound.
  void finishOutputs();
  void writeReport();
  // The process's exit status, with what went wrong on `errors`.
  int exitStatus();

 private:
  // When the run ends, counted from its start: as given, at the end of the script, or (none)
  // when the unit powers off.
  std::optional<std::uint32_t> endTime();
  void reportOutputs();
  // What the script left undone or could not write, and its screens that did not match.
  int scriptStatus();

  const HeadlessOptions& options_;
  std::ostream& report_;
  std::ostream& errors_;
  // The platform lives as long as the process: the device's threads keep using it.
  platform::HostPlatform* host_ = nullptr;
  // This thread acts at given device times, so it waits on the device clock like the tick does.
  std::unique_ptr<platform::Sleeper> sleeper_;
  std::chrono::steady_clock::time_point hostStart_;
  std::uint32_t startMs_ = 0;
  platform::SoundTimeline* sound_ = nullptr;
  std::unique_ptr<lcd::GifRecorder> recording_;
  std::string recordError_;
  StartupTrace* trace_ = nullptr;
  Device* device_ = nullptr;
  UnitDevice unit_;
  std::unique_ptr<ScriptPlayer> player_;
  std::optional<WalkResult> walk_;
  bool recorded_ = false;
  DeviceSnapshot snapshot_;
  bool wavWritten_ = false;
  std::string wavError_;
  double hostSeconds_ = 0.0;
};

void HeadlessRun::prepareHost() {
  host_ = new platform::HostPlatform(options_.realtime ? platform::HostPlatform::Time::Real
                                                       : platform::HostPlatform::Time::Virtual,
                                     options_.paths.flash, /*freshFlashInMemory=*/true);
  platform::Clock& clock = host_->clock();
  sleeper_ = clock.createSleeper();
  hostStart_ = std::chrono::steady_clock::now();
  startMs_ = clock.milliseconds();
  // The sound as it is heard, from the first moment on.
  if (!options_.wavFile.empty()) {
    sound_ = new platform::SoundTimeline;
    host_->wave().setTimeline(sound_);
  }
  // The screen is recorded from the moment the device starts.
  if (!options_.recordFile.empty()) {
    recording_ = lcd::GifRecorder::start(host_->lcd(), clock, options_.recordFile, &recordError_);
  }
  host_->setSerial(platform::openDataPortForRun(options_.serialDevice, report_, errors_));
}

void HeadlessRun::startUnit() {
  trace_ = new StartupTrace;
  device_ = &UnitDevice::start(host_->platform(), options_.mode, &StartupTrace::record, trace_);
  lcd::LcdImage& lcdImage = host_->lcd();
  const auto writePng = [&lcdImage](const std::string& file) {
    std::string error;
    return lcdImage.writePng(file, &error) ? std::string() : error;
  };
  player_ = std::make_unique<ScriptPlayer>(options_.script.value_or(KeyScript{}), host_->clock(),
                                           *sleeper_, writePng);
  player_->setScreenChecker(
      [&lcdImage](const std::string& file) {
        std::uint8_t pixels[platform::LcdPanel::kFrameBytes];
        std::uint32_t palette[lcd::LcdImage::kLevels];
        lcdImage.snapshot(pixels, palette);
        return lcd::checkScreen(pixels, palette, file).problem;
      },
      options_.updateExpected);
  // SIGTERM and SIGINT power the unit off; the run then ends as it does after PWR held.
  platform::HostPlatform* host = host_;
  watchTerminationSignals([] { return UnitDevice().requestShutdown(); },
                          [host] { return host->exitRequested(); });
}

std::optional<std::uint32_t> HeadlessRun::endTime() {
  if (options_.runForMs != 0) return options_.runForMs;
  if (options_.script) return options_.script->lengthMs;
  report_ << "No --run-for and no script: the run lasts until the unit powers off (PWR held for a "
             "second, SIGTERM or SIGINT).\n";
  report_.flush();
  return std::nullopt;
}

void HeadlessRun::playKeys() {
  const std::optional<std::uint32_t> end = endTime();
  platform::HostPlatform* host = host_;
  const auto poweredOff = [host] { return host->exitRequested(); };
  if (!options_.randomKeysSeed) {
    player_->run(startMs_, end, poweredOff);
    return;
  }
  // The walk's view of the unit lives as long as the process, and so does the crash note that
  // names it.
  auto* walkDevice = new UnitWalkDevice(host_->clock(), *sleeper_, startMs_, poweredOff);
  noteWalkOnCrash(*options_.randomKeysSeed, *walkDevice);
  walk_ = runRandomKeyWalk(*walkDevice, {*options_.randomKeysSeed, end.value_or(kDefaultWalkMs)});
}

void HeadlessRun::finishOutputs() {
  if (!options_.screenshotFile.empty()) player_->takeScreenshot(options_.screenshotFile);
  recorded_ = recording_ != nullptr && recording_->stop(&recordError_);
  snapshot_ = DeviceSnapshot::take(*device_, *trace_, startMs_);
  wavWritten_ = sound_ != nullptr &&
                writeWav(options_.wavFile, sound_->heard(snapshot_.deviceMs), &wavError_);
  const auto hostTime = std::chrono::steady_clock::now() - hostStart_;
  hostSeconds_ = std::chrono::duration<double>(hostTime).count();
}

void HeadlessRun::writeReport() {
  const DeviceSnapshot& s = snapshot_;
  report_ << "R-50 emulator, headless, " << (options_.realtime ? "real time" : "virtual time")
          << ": ran " << s.deviceMs << " ms of device time in " << std::fixed
          << std::setprecision(3) << hostSeconds_ << " s of host time.\n"
          << "Start mode: " << modeName(options_.mode)
          << (options_.mode.alarmsEnabled ? ", alarms on" : ", alarms off") << ".\n"
          << "Flash file: "
          << (options_.paths.flash.empty() ? std::string("fresh, in memory (no --flash given)")
                                           : printableText(options_.paths.flash))
          << "\n"
          << "Task start-up order: " << s.order.joined() << "\n"
          << "Running now: " << s.running << "; ready: " << s.ready.joined()
          << "; blocked: " << s.blocked.joined() << "\n"
          << "Ticks: " << s.ticks << "; task switches: " << s.switches << "\n"
          << "Device heap: " << s.heapInUse << " bytes in use, peak " << s.heapPeak << " bytes.\n";
  if (host_->exitRequested()) {
    report_ << "The device powered off at " << host_->exitAtMs() - startMs_ << " ms.\n";
  }
  reportOutputs();
  if (host_->platform().serial != nullptr) {
    const UnitDevice::DataLinkCounts link = unit_.dataLinkCounts();
    report_ << "Data link: data blocks begun " << link.blocksStarted << ", passed their check "
            << link.blocksPassed << ", failed it " << link.blocksFailed << ", refused "
            << link.blocksRefused << "; rate changes " << link.rateChanges << ".\n";
  }
  if (walk_) report_ << "Random key walk, " << describeWalk(walk_->figures) << ".\n";
}

void HeadlessRun::reportOutputs() {
  const ScriptPlayer& player = *player_;
  if (options_.script) {
    report_ << "Script: " << player.keysSent() << " key presses and releases sent.\n";
  }
  for (const std::string& file : player.screenshotsWritten()) {
    report_ << "Screenshot: " << printableText(file) << "\n";
  }
  for (const std::string& file : player.expectedWritten()) {
    report_ << "Expected image written: " << printableText(file) << "\n";
  }
  if (player.expectsChecked() != 0) {
    report_ << "Screen checks: "
            << player.expectsChecked() - static_cast<int>(player.expectFailures().size()) << " of "
            << player.expectsChecked() << " match.\n";
  }
  if (wavWritten_) report_ << "Sound: " << printableText(options_.wavFile) << "\n";
  if (recorded_) {
    report_ << "Recording: " << printableText(options_.recordFile) << ", "
            << recording_->framesWritten() << " frames, " << recording_->hundredthsWritten() / 100
            << "." << std::setw(2) << std::setfill('0') << recording_->hundredthsWritten() % 100
            << std::setfill(' ') << " s\n";
  }
}

int HeadlessRun::scriptStatus() {
  const ScriptPlayer& player = *player_;
  int status = 0;
  // The device powered off before the script ended: what the user asked for did not all happen,
  // unless all that is left is letting go of keys still held (PWR, held to switch off).
  if (const ScriptStep* next = player.nextStep(); next != nullptr && !player.onlyReleasesLeft()) {
    errors_ << "r50emu: the device powered off at " << snapshot_.deviceMs
            << " ms; the script from line " << next->line << " on did not run\n";
    if (player.screenshotsLeft()) status = 1;
    // A screen that was never checked did not pass.
    if (player.expectsLeft() && !options_.updateExpected && status == 0) status = 3;
    if (player.expectsLeft() && options_.updateExpected) status = 1;
  }
  for (const std::string& failure : player.failures()) {
    errors_ << "r50emu: " << printableText(failure) << "\n";
    status = 1;
  }
  for (const std::string& failure : player.expectFailures()) errors_ << "r50emu: " << failure << "\n";
  if (!player.expectFailures().empty()) {
    std::string lines;
    for (int line : player.failedExpectLines()) (lines += lines.empty() ? "" : ", ") += std::to_string(line);
    errors_ << "r50emu: " << player.expectFailures().size() << " of " << player.expectsChecked()
            << " screen checks failed (script line"
            << (player.failedExpectLines().size() == 1 ? " " : "s ") << lines << ")\n";
    if (status == 0) status = 3;
  }
  return status;
}

int HeadlessRun::exitStatus() {
  int status = scriptStatus();
  if (!options_.recordFile.empty() && !recorded_) {
    errors_ << "r50emu: " << printableText(recordError_) << "\n";
    status = 1;
  }
  if (sound_ != nullptr && !wavWritten_) {
    errors_ << "r50emu: " << printableText(wavError_) << "\n";
    status = 1;
  }
  if (walk_ && walk_->failure) {
    errors_ << "r50emu: " << *walk_->failure << "\n";
    status = 3;
  }
  return status;
}

}  // namespace

std::string checkHeadlessOptions(const HeadlessOptions& options) {
  for (const std::string* file : {&options.screenshotFile, &options.wavFile, &options.recordFile}) {
    if (file->empty()) continue;
    if (std::string error = checkOutputFile(*file, options.paths.flash); !error.empty()) {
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
  HeadlessRun run(options, report, errors);
  run.prepareHost();
  run.startUnit();
  run.playKeys();
  run.finishOutputs();
  run.writeReport();
  return run.exitStatus();
}

}  // namespace r50::host

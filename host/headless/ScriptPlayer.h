#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/headless/KeyScript.h"
#include "platform/Clock.h"
#include "unit/UnitDevice.h"

namespace r50::host {

// Plays a key script into the running unit from a host thread that waits on the device clock:
// each key goes to the unit at its exact device time, and each screenshot is taken after the unit
// has taken in the keys given at the same moment.
class ScriptPlayer {
 public:
  // Writes the LCD image to a file; returns what went wrong, or nothing.
  using ScreenshotWriter = std::function<std::string(const std::string& file)>;

  // Checks the LCD against the expected image in a file; returns what is wrong, or nothing.
  using ScreenChecker = std::function<std::string(const std::string& file)>;

  ScriptPlayer(KeyScript script, const platform::Clock& clock, platform::Sleeper& sleeper,
               ScreenshotWriter writeScreenshot);

  // How expect lines act: checked by `check`, or with `updateExpected` written as screenshots
  // are, to become the expected images of later runs. Without a checker they are not checked.
  void setScreenChecker(ScreenChecker check, bool updateExpected);

  // Plays the script from device time `startMs` on (steps count from there) until `endMs` after
  // it, or with no end until `stopped` says so; `stopped` is asked every 100 ms of device time.
  // Steps due at the end still act.
  void run(std::uint32_t startMs, std::optional<std::uint32_t> endMs,
           const std::function<bool()>& stopped);

  // Acts on every step due at `elapsedMs` (device time since the run began) or earlier.
  void actOnDueSteps(std::uint32_t elapsedMs);
  // The time of the next step still to come.
  std::optional<std::uint32_t> nextStepAt() const;
  // The next step still to come, if any, and whether a screenshot is among those left.
  const ScriptStep* nextStep() const;
  bool screenshotsLeft() const;
  bool expectsLeft() const;
  // Whether every step still to come lets go of a key.
  bool onlyReleasesLeft() const;

  // A screenshot outside the script (the one at the end of a run), taken the same way.
  void takeScreenshot(const std::string& file);

  int keysSent() const { return keysSent_; }
  const std::vector<std::string>& screenshotsWritten() const { return written_; }
  // One line per screenshot (or expected image being written) that could not be written.
  const std::vector<std::string>& failures() const { return failures_; }

  // Expect lines checked, and of them those whose screen did not match, as
  // "script line N: what is wrong".
  int expectsChecked() const { return expectsChecked_; }
  const std::vector<std::string>& expectFailures() const { return expectFailures_; }
  const std::vector<int>& failedExpectLines() const { return failedExpectLines_; }
  // Expected images written with updateExpected.
  const std::vector<std::string>& expectedWritten() const { return expectedWritten_; }

 private:
  // Returns once the device has taken in the keys just given, at the same device time in
  // virtual time.
  void letDeviceCatchUp();
  // Lets the device take in the keys given at this moment before the screen is looked at.
  void catchUpBeforeLooking();
  void expect(const ScriptStep& step);

  KeyScript script_;
  UnitDevice unit_;
  const platform::Clock& clock_;
  platform::Sleeper& sleeper_;
  ScreenshotWriter writeScreenshot_;
  std::size_t next_ = 0;
  // Keys were given since the device last caught up.
  bool keysPending_ = false;
  int keysSent_ = 0;
  std::vector<std::string> written_;
  std::vector<std::string> failures_;
  ScreenChecker checkScreen_;
  bool updateExpected_ = false;
  int expectsChecked_ = 0;
  std::vector<std::string> expectFailures_;
  std::vector<int> failedExpectLines_;
  std::vector<std::string> expectedWritten_;
};

}  // namespace r50::host

/*
 * Plays a key script into the unit by moving a cursor (`next_`) through its steps: each call to
 * `actOnDueSteps` acts, in order, on the steps whose time has come and stops at the first that has
 * not. `run` sleeps on the device clock between these calls. Key steps go to the unit and set
 * `keysPending_`. A screenshot or expect step then makes the device catch up once before the
 * screen is read. The results collect in vectors for the caller to read afterwards.
 */
#include "host/headless/ScriptPlayer.h"

#include <chrono>
#include <thread>
#include <utility>

namespace r50::host {

ScriptPlayer::ScriptPlayer(KeyScript script, const platform::Clock& clock,
                           platform::Sleeper& sleeper, ScreenshotWriter writeScreenshot)
    : script_(std::move(script)),
      clock_(clock),
      sleeper_(sleeper),
      writeScreenshot_(std::move(writeScreenshot)) {}

std::optional<std::uint32_t> ScriptPlayer::nextStepAt() const {
  if (next_ >= script_.steps.size()) return std::nullopt;
  return script_.steps[next_].atMs;
}

void ScriptPlayer::run(std::uint32_t startMs, std::optional<std::uint32_t> endMs,
                       const std::function<bool()>& stopped) {
  constexpr std::uint32_t kStopCheckMs = 100;
  for (;;) {
    const std::uint32_t elapsed = clock_.milliseconds() - startMs;
    // Due steps act before the stop and end tests, so a step due exactly at `endMs` still acts.
    actOnDueSteps(elapsed);
    if (stopped()) return;
    if (endMs && elapsed >= *endMs) return;
    // Wake at the nearest of 100 ms ahead, the next step and the end. For example, at elapsed 250
    // with the next step at 280 and the end at 1000, the thread sleeps until `startMs + 280`.
    std::uint32_t target = elapsed + kStopCheckMs;
    if (std::optional<std::uint32_t> next = nextStepAt(); next && *next < target) target = *next;
    if (endMs && *endMs < target) target = *endMs;
    sleeper_.sleepUntil(startMs + target);
  }
}

const ScriptStep* ScriptPlayer::nextStep() const {
  return next_ < script_.steps.size() ? &script_.steps[next_] : nullptr;
}

bool ScriptPlayer::screenshotsLeft() const {
  for (std::size_t i = next_; i < script_.steps.size(); ++i) {
    if (script_.steps[i].kind == ScriptStep::Kind::Screenshot) return true;
  }
  return false;
}

bool ScriptPlayer::expectsLeft() const {
  for (std::size_t i = next_; i < script_.steps.size(); ++i) {
    if (script_.steps[i].kind == ScriptStep::Kind::Expect) return true;
  }
  return false;
}

void ScriptPlayer::setScreenChecker(ScreenChecker check, bool updateExpected) {
  checkScreen_ = std::move(check);
  updateExpected_ = updateExpected;
}

bool ScriptPlayer::onlyReleasesLeft() const {
  for (std::size_t i = next_; i < script_.steps.size(); ++i) {
    if (script_.steps[i].kind != ScriptStep::Kind::Release) return false;
  }
  return true;
}

void ScriptPlayer::actOnDueSteps(std::uint32_t elapsedMs) {
  // Each call follows a sleep on the device clock, during which the device took in the keys
  // given before it.
  keysPending_ = false;
  // Several steps due at the same time all act within this one call.
  while (next_ < script_.steps.size() && script_.steps[next_].atMs <= elapsedMs) {
    const ScriptStep& step = script_.steps[next_++];
    if (step.kind == ScriptStep::Kind::Screenshot) {
      takeScreenshot(step.file);
      // Screenshot and expect steps neither count as keys nor mark keys pending.
      continue;
    }
    if (step.kind == ScriptStep::Kind::Expect) {
      expect(step);
      continue;
    }
    if (step.kind == ScriptStep::Kind::Press) {
      unit_.press(step.key);
    } else {
      unit_.release(step.key);
    }
    ++keysSent_;
    keysPending_ = true;
  }
}

void ScriptPlayer::letDeviceCatchUp() {
  if (clock_.isVirtual()) {
    sleeper_.letDeviceCatchUp();
    return;
  }
  // In real time the device runs beside this thread: wait, for a moment at most, until it has
  // worked off what the keys made ready and only the Idle task (the one of priority 0) is left.
  constexpr auto kAtMost = std::chrono::milliseconds(500);
  const auto giveUp = std::chrono::steady_clock::now() + kAtMost;
  for (;;) {
    // Polls every millisecond and returns after 500 ms of wall time even if the unit is still
    // busy.
    if (unit_.idle() || std::chrono::steady_clock::now() >= giveUp) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void ScriptPlayer::catchUpBeforeLooking() {
  // The device catches up once per batch of keys, so a second look at the same moment does not
  // wait again.
  if (keysPending_) {
    letDeviceCatchUp();
    keysPending_ = false;
  }
}

void ScriptPlayer::expect(const ScriptStep& step) {
  // Without a checker, expect lines are skipped and not counted.
  if (!checkScreen_) return;
  catchUpBeforeLooking();
  // In update mode the image is written instead of checked, and `expectsChecked_` stays unchanged.
  if (updateExpected_) {
    if (std::string error = writeScreenshot_(step.file); !error.empty()) {
      failures_.push_back(error);
    } else {
      expectedWritten_.push_back(step.file);
    }
    return;
  }
  ++expectsChecked_;
  if (std::string problem = checkScreen_(step.file); !problem.empty()) {
    expectFailures_.push_back("script line " + std::to_string(step.line) + ": " + problem);
    failedExpectLines_.push_back(step.line);
  }
}

void ScriptPlayer::takeScreenshot(const std::string& file) {
  catchUpBeforeLooking();
  if (std::string error = writeScreenshot_(file); !error.empty()) {
    failures_.push_back(error);
  } else {
    written_.push_back(file);
  }
}

}  // namespace r50::host

#include "host/headless/ScriptPlayer.h"

#include <utility>

#include "host/platform/Clock.h"
#include "kernel/Kernel.h"
#include "servers/KeyServer.h"

namespace r50::host {

ScriptPlayer::ScriptPlayer(KeyScript script, Kernel& kernel, platform::Sleeper& sleeper,
                           ScreenshotWriter writeScreenshot)
    : script_(std::move(script)),
      kernel_(kernel),
      sleeper_(sleeper),
      writeScreenshot_(std::move(writeScreenshot)) {}

std::optional<std::uint32_t> ScriptPlayer::nextStepAt() const {
  if (next_ >= script_.steps.size()) return std::nullopt;
  return script_.steps[next_].atMs;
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

void ScriptPlayer::actOnDueSteps(std::uint32_t elapsedMs) {
  // Each call follows a sleep on the device clock, during which the device took in the keys
  // given before it.
  keysPending_ = false;
  while (next_ < script_.steps.size() && script_.steps[next_].atMs <= elapsedMs) {
    const ScriptStep& step = script_.steps[next_++];
    if (step.kind == ScriptStep::Kind::Screenshot) {
      takeScreenshot(step.file);
      continue;
    }
    {
      // Nothing in here may use the host's allocator: the stopped task may hold its lock.
      Kernel::Interrupt interrupt(kernel_);
      if (step.kind == ScriptStep::Kind::Press) {
        keyServer().keyPressed(step.key);
      } else {
        keyServer().keyReleased(step.key);
      }
    }
    ++keysSent_;
    keysPending_ = true;
  }
}

void ScriptPlayer::takeScreenshot(const std::string& file) {
  if (keysPending_) {
    sleeper_.letDeviceCatchUp();
    keysPending_ = false;
  }
  if (std::string error = writeScreenshot_(file); !error.empty()) {
    failures_.push_back(error);
  } else {
    written_.push_back(file);
  }
}

}  // namespace r50::host

// The key half of the group manager: what each key press and release means, its repeat and hold
// timing, the ZIN+ZOUT chord, the long press of PWR and the light steps of a short one, the key
// sounds, and delivery to the key target.
#include "graphics/DisplaySettings.h"
#include "graphics/GraphicsRegistry.h"
#include "servers/GroupManager.h"

namespace r50 {

namespace {

// The light steps of a short PWR press: brightness 10, 5, 0, then the light off.
constexpr std::int16_t kLightSteps[4] = {10, 5, 0, -1};

const KeyMapRow& rowOf(KeyCode key) { return kKeyMap[static_cast<std::size_t>(keyMapRow(key))]; }

}  // namespace

bool GroupManager::anyKeyPressed() const {
  for (bool pressed : pressed_) {
    if (pressed) return true;
  }
  return false;
}

const GroupManager::KeyRepeat* GroupManager::repeatOf(const WindowRecord* target, int row) const {
  if (target == nullptr || row < 0) return nullptr;
  const KeyRepeat& repeat = target->repeats[static_cast<std::size_t>(row)];
  return repeat.present && repeat.enabled ? &repeat : nullptr;
}

void GroupManager::keyPressed(KeyCode key) {
  const int row = keyMapRow(key);
  if (row < 0) return;
  if (inactive_) requestRedraw(0);
  cancelTimer(InactivityTimer);
  inactive_ = false;

  if (key == KeyPower) {
    // Held for a second, PWR powers the unit off, whatever the screen shows.
    startTimer(PowerTimer, kPowerHoldMs);
    sendKey(WindowEvent::PowerPressed);
  }
  if (!anyWindowShown()) {
    playRefusal();
    return;
  }
  playKeyClick();
  if (!anyKeyPressed()) firstKey_ = key;
  if (modeId_ == 6) {
    dispatchKey(key, false);
    return;
  }
  if (key == KeyZoomIn || key == KeyZoomOut) {
    const KeyCode other = key == KeyZoomIn ? KeyZoomOut : KeyZoomIn;
    if (isPressed(other)) {
      sendKey(WindowEvent::ZoomChordPressed);
      cancelTimer(other == KeyZoomOut ? ZoomOutHoldTimer : ZoomInHoldTimer);
      comboActive_ = true;
    } else {
      startTimer(key == KeyZoomIn ? ZoomInHoldTimer : ZoomOutHoldTimer, kHoldMs);
    }
    pressed_[static_cast<std::size_t>(row)] = true;
    return;
  }
  dispatchKey(key, false);
}

void GroupManager::dispatchKey(KeyCode key, bool) {
  const int row = keyMapRow(key);
  if (row < 0) return;
  pressed_[static_cast<std::size_t>(row)] = true;
  const std::uint32_t code = rowOf(key).press;
  const WindowRecord* target = keyTarget(code);
  if (!repeatArmed_) {
    if (const KeyRepeat* repeat = repeatOf(target, row)) {
      startTimer(RepeatTimer, kRepeatDelayMs);
      repeatIntervalMs_ = repeat->intervalMs;
    }
    repeatArmed_ = true;
  }
  if ((target != nullptr && target->takesChords) || key == firstKey_) sendKey(code);
}

void GroupManager::keyReleased(KeyCode key) {
  const int row = keyMapRow(key);
  if (row < 0) return;
  if (key == KeyPower) {
    if (powerReleaseSwallowed_) {
      powerReleaseSwallowed_ = false;
      return;
    }
    if (!powerHeld_ && displayClient_) {
      stepBacklight();
      requestRedraw(0);
    }
    cancelTimer(PowerTimer);
    sendKey(WindowEvent::PowerReleased);
  }
  // A hold timer of a released key must not fire later.
  if (key == KeyZoomIn) cancelTimer(ZoomInHoldTimer);
  if (key == KeyZoomOut) cancelTimer(ZoomOutHoldTimer);
  const bool shown = anyWindowShown();
  // Cleared even with no window shown, so that the key does not stay down for ever.
  pressed_[static_cast<std::size_t>(row)] = false;
  if (shown) {
    if (!comboActive_) {
      // A zoom key tapped shorter than the hold gives its press only now, with its release.
      if (key == KeyZoomIn) sendKey(WindowEvent::ZoomInPressed);
      if (key == KeyZoomOut) sendKey(WindowEvent::ZoomOutPressed);
      sendKey(kKeyMap[static_cast<std::size_t>(row)].release);
    } else if (!isPressed(KeyZoomIn) && !isPressed(KeyZoomOut)) {
      sendKey(WindowEvent::ZoomChordReleased);
      comboActive_ = false;
    }
  }
  if (!anyKeyPressed()) {
    cancelTimer(RepeatTimer);
    repeatArmed_ = false;
    repeatIntervalMs_ = kRepeatDelayMs;
    if (inactivityOption_) startTimer(InactivityTimer, kInactivityMs);
    return;
  }
  for (const KeyMapRow& next : kKeyMap) {
    if (!isPressed(next.key)) continue;
    firstKey_ = next.key;
    const WindowRecord* target = keyTarget(next.press);
    if (target != nullptr && target->takesChords) sendKey(next.press);
    break;
  }
}

// Short PWR presses step the light: brightness 10, 5, 0 (which switches it off), then back on.
void GroupManager::stepBacklight() {
  GraphicsRegistry& registry = graphics();
  DisplaySettings settings;
  registry.readDisplaySettings(settings);
  int index = 3;
  if (registry.getLight() != 0) {
    if (settings.brightness >= 6) {
      index = 0;
    } else if (settings.brightness >= 1) {
      index = 1;
    } else if (settings.brightness == 0) {
      index = 2;
    }
  }
  int next = (index + 1) % 4;
  if (modeId_ == 6 && next != 0) next = 3;
  if (kLightSteps[next] < 0) {
    registry.setLight(0);
    return;
  }
  registry.setLight(1);
  settings.brightness = kLightSteps[next];
  registry.writeDisplaySettings(settings);
}

void GroupManager::timerExpired(std::uint16_t tag) {
  int timer = 0;
  while (timer < kTimerKinds && timerIds_[static_cast<std::size_t>(timer)] != tag) ++timer;
  if (timer == kTimerKinds || tag == kNoTimer) return;  // a timer since forgotten
  timerIds_[static_cast<std::size_t>(timer)] = kNoTimer;
  switch (timer) {
    case InactivityTimer:
      if (selectMode_ == SelectNone) inactive_ = true;
      requestRedraw(0);
      break;
    case RepeatTimer:
      repeatExpired();
      break;
    case BlinkTimer:
      blinkOn_ = !blinkOn_;
      if (selectMode_ != SelectNone) startTimer(BlinkTimer, kBlinkMs);
      requestRedraw(0);
      break;
    case PowerTimer:
      // The next idle step powers the unit off.
      powerHeld_ = true;
      break;
    case ZoomInHoldTimer:
      if (isPressed(KeyZoomIn)) dispatchKey(KeyZoomIn, true);
      break;
    case ZoomOutHoldTimer:
      if (isPressed(KeyZoomOut)) dispatchKey(KeyZoomOut, true);
      break;
    case CoalesceTimer:
      if (requested_) compose();
      break;
    default:
      break;
  }
}

void GroupManager::repeatExpired() {
  const int firstRow = keyMapRow(firstKey_);
  const WindowRecord* firstTarget = keyTarget(rowOf(firstKey_).press);
  bool sent = false;
  auto matches = [this](const WindowRecord* target, int row) {
    const KeyRepeat* repeat = repeatOf(target, row);
    return repeat != nullptr && repeat->intervalMs == repeatIntervalMs_;
  };
  if (firstTarget != nullptr && firstTarget->takesChords) {
    for (int row = 0; row < kKeyMapRows; ++row) {
      if (!pressed_[static_cast<std::size_t>(row)]) continue;
      const std::uint32_t code = kKeyMap[static_cast<std::size_t>(row)].press;
      if (matches(keyTarget(code), row)) {
        sendKey(code);
        sent = true;
      }
    }
  } else if (firstRow >= 0 && pressed_[static_cast<std::size_t>(firstRow)] && matches(firstTarget, firstRow)) {
    sendKey(rowOf(firstKey_).press);
    sent = true;
  }
  if (sent) startTimer(RepeatTimer, repeatIntervalMs_);
}

// A timer the manager forgets is cancelled at the event generator too, so that fast typing
// never fills its table with timers nobody waits for.
void GroupManager::startTimer(Timer timer, std::uint32_t ms) {
  cancelTimer(timer);
  if (wiring_.timers == nullptr) return;
  const std::uint16_t id = nextTimerId_;
  nextTimerId_ = static_cast<std::uint16_t>(nextTimerId_ + 1);
  if (nextTimerId_ == kNoTimer) nextTimerId_ = 0;
  if (wiring_.timers->startOneShot(ms, id, ownQueue_)) timerIds_[static_cast<std::size_t>(timer)] = id;
}

void GroupManager::cancelTimer(Timer timer) {
  std::uint16_t& id = timerIds_[static_cast<std::size_t>(timer)];
  if (id == kNoTimer) return;
  if (wiring_.timers != nullptr) wiring_.timers->cancel(id, ownQueue_);
  id = kNoTimer;
}

void GroupManager::playKeyClick() {
  if (wiring_.sounds == nullptr) return;
  if (clickOn_) {
    static constexpr ToneStep kClick[2] = {{0, 10}, {2048, 50}};
    wiring_.sounds->playUnlessPlaying(kClick, 2);
  } else {
    static constexpr ToneStep kSilent[1] = {{0, 1}};
    wiring_.sounds->playUnlessPlaying(kSilent, 1);
  }
}

void GroupManager::playRefusal() {
  if (wiring_.sounds == nullptr) return;
  static constexpr ToneStep kRefusal[1] = {{384, 200}};
  static constexpr ToneStep kSilent[1] = {{0, 1}};
  wiring_.sounds->playUnlessPlaying(refusalOn_ ? kRefusal : kSilent, 1);
}

void GroupManager::sendKey(std::uint32_t code) {
  if (selectMode_ != SelectNone && overlayCount_ == 0) {
    selectionKey(code);
    return;
  }
  deliver(code, keyTarget(code));
}

}  // namespace r50

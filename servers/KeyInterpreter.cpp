#include "servers/KeyInterpreter.h"

#include "servers/DisplayClient.h"
#include "servers/KeySounds.h"
#include "servers/ScreenComposer.h"
#include "servers/WindowEvent.h"
#include "servers/WindowRecord.h"

namespace r50 {

namespace {

const KeyMapRow& rowOf(KeyCode key) { return kKeyMap[static_cast<std::size_t>(keyMapRow(key))]; }

GroupManagerTimers::Kind holdTimerOf(KeyCode key) {
  return key == KeyZoomIn ? GroupManagerTimers::ZoomInHoldTimer : GroupManagerTimers::ZoomOutHoldTimer;
}

}  // namespace

bool KeyInterpreter::anyKeyDown() const {
  for (bool pressed : pressed_) {
    if (pressed) return true;
  }
  return false;
}

bool KeyInterpreter::isPressed(KeyCode key) const { return pressed_[static_cast<std::size_t>(keyMapRow(key))]; }

bool KeyInterpreter::takesChords(const WindowRecord* target) const {
  return target != nullptr && target->takesChords;
}

void KeyInterpreter::keyPressed(KeyCode key) {
  const int row = keyMapRow(key);
  if (row < 0) return;
  if (inactive_) composer_.requestRedraw(RedrawNow);
  timers_.cancel(GroupManagerTimers::InactivityTimer);
  inactive_ = false;

  if (key == KeyPower) {
    // Held for a second, PWR powers the unit off, whatever the screen shows.
    timers_.start(GroupManagerTimers::PowerTimer, kPowerHoldMs);
    windows_.sendKey(WindowEvent::PowerPressed);
  }
  if (!windows_.anyShown()) {
    sounds_.refuse();
    return;
  }
  sounds_.click();
  if (!anyKeyDown()) firstKey_ = key;
  if (!windows_.factoryTestShown() && (key == KeyZoomIn || key == KeyZoomOut)) {
    pressZoom(key, row);
    return;
  }
  dispatch(key);
}

// A zoom key gives nothing yet: held, its hold timer dispatches it; pressed while the other zoom
// key is down, the two make the chord.
void KeyInterpreter::pressZoom(KeyCode key, int row) {
  const KeyCode other = key == KeyZoomIn ? KeyZoomOut : KeyZoomIn;
  if (isPressed(other)) {
    windows_.sendKey(WindowEvent::ZoomChordPressed);
    timers_.cancel(holdTimerOf(other));
    chordActive_ = true;
  } else {
    timers_.start(holdTimerOf(key), kHoldMs);
  }
  pressed_[static_cast<std::size_t>(row)] = true;
}

// A key goes down for its window: the first key of a press sequence arms the repeat its window
// asked for; a further key reaches only a window that takes chords.
void KeyInterpreter::dispatch(KeyCode key) {
  const int row = keyMapRow(key);
  if (row < 0) return;
  pressed_[static_cast<std::size_t>(row)] = true;
  const std::uint32_t code = rowOf(key).press;
  const WindowRecord* target = windows_.keyTarget(code);
  if (!repeatArmed_) {
    if (const KeyRepeat* repeat = target != nullptr ? target->repeatOf(row) : nullptr) {
      timers_.start(GroupManagerTimers::RepeatTimer, kRepeatDelayMs);
      repeatIntervalMs_ = repeat->intervalMs;
    }
    repeatArmed_ = true;
  }
  if (takesChords(target) || key == firstKey_) windows_.sendKey(code);
}

void KeyInterpreter::keyReleased(KeyCode key) {
  const int row = keyMapRow(key);
  if (row < 0) return;
  if (key == KeyPower) {
    if (powerReleaseSwallowed_) {
      powerReleaseSwallowed_ = false;
      return;
    }
    releasePower();
  }
  // A hold timer of a released key must not fire later.
  if (key == KeyZoomIn || key == KeyZoomOut) timers_.cancel(holdTimerOf(key));
  const bool shown = windows_.anyShown();
  // Cleared even with no window shown, so that the key does not stay down for ever.
  pressed_[static_cast<std::size_t>(row)] = false;
  if (shown) sendReleaseCodes(key, row);
  if (anyKeyDown()) {
    firstKeyStillDown();
  } else {
    allKeysUp();
  }
}

// A short PWR press steps the light; its release reaches the windows in any case.
void KeyInterpreter::releasePower() {
  if (!powerHeld_ && display_.exists()) {
    display_.stepLight(windows_.factoryTestShown());
    composer_.requestRedraw(RedrawNow);
  }
  timers_.cancel(GroupManagerTimers::PowerTimer);
  windows_.sendKey(WindowEvent::PowerReleased);
}

void KeyInterpreter::sendReleaseCodes(KeyCode key, int row) {
  if (!chordActive_) {
    // A zoom key tapped shorter than the hold gives its press only now, with its release.
    if (key == KeyZoomIn) windows_.sendKey(WindowEvent::ZoomInPressed);
    if (key == KeyZoomOut) windows_.sendKey(WindowEvent::ZoomOutPressed);
    windows_.sendKey(kKeyMap[static_cast<std::size_t>(row)].release);
  } else if (!isPressed(KeyZoomIn) && !isPressed(KeyZoomOut)) {
    windows_.sendKey(WindowEvent::ZoomChordReleased);
    chordActive_ = false;
  }
}

// The press sequence is over: no repeat, and popup help after a while without keys.
void KeyInterpreter::allKeysUp() {
  timers_.cancel(GroupManagerTimers::RepeatTimer);
  repeatArmed_ = false;
  repeatIntervalMs_ = kRepeatDelayMs;
  if (popupHelpOption_) timers_.start(GroupManagerTimers::InactivityTimer, kInactivityMs);
}

// The first key still down (in key map order) becomes the first key; a window that takes
// chords gets its press again.
void KeyInterpreter::firstKeyStillDown() {
  for (const KeyMapRow& next : kKeyMap) {
    if (!isPressed(next.key)) continue;
    firstKey_ = next.key;
    if (takesChords(windows_.keyTarget(next.press))) windows_.sendKey(next.press);
    return;
  }
}

void KeyInterpreter::timerExpired(GroupManagerTimers::Kind timer) {
  switch (timer) {
    case GroupManagerTimers::InactivityTimer:
      if (!windows_.selecting()) inactive_ = true;
      composer_.requestRedraw(RedrawNow);
      return;
    case GroupManagerTimers::RepeatTimer:
      repeatExpired();
      return;
    case GroupManagerTimers::PowerTimer:
      // The next idle step powers the unit off.
      powerHeld_ = true;
      return;
    case GroupManagerTimers::ZoomInHoldTimer:
      if (isPressed(KeyZoomIn)) dispatch(KeyZoomIn);
      return;
    case GroupManagerTimers::ZoomOutHoldTimer:
      if (isPressed(KeyZoomOut)) dispatch(KeyZoomOut);
      return;
    default:
      return;
  }
}

// The held keys repeat: with a window that takes chords every held key whose repeat has the
// interval armed, otherwise the first key alone.
void KeyInterpreter::repeatExpired() {
  auto matches = [this](const WindowRecord* target, int row) {
    const KeyRepeat* repeat = target != nullptr ? target->repeatOf(row) : nullptr;
    return repeat != nullptr && repeat->intervalMs == repeatIntervalMs_;
  };
  const int firstRow = keyMapRow(firstKey_);
  const WindowRecord* firstTarget = windows_.keyTarget(rowOf(firstKey_).press);
  bool sent = false;
  if (takesChords(firstTarget)) {
    for (int row = 0; row < kKeyMapRows; ++row) {
      if (!pressed_[static_cast<std::size_t>(row)]) continue;
      const std::uint32_t code = kKeyMap[static_cast<std::size_t>(row)].press;
      if (matches(windows_.keyTarget(code), row)) {
        windows_.sendKey(code);
        sent = true;
      }
    }
  } else if (firstRow >= 0 && pressed_[static_cast<std::size_t>(firstRow)] && matches(firstTarget, firstRow)) {
    windows_.sendKey(rowOf(firstKey_).press);
    sent = true;
  }
  if (sent) timers_.start(GroupManagerTimers::RepeatTimer, repeatIntervalMs_);
}

void KeyInterpreter::poweredOff() {
  powerHeld_ = false;
  powerReleaseSwallowed_ = true;
  pressed_.fill(false);
}

}  // namespace r50

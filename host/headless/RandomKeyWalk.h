#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "unit/UnitDevice.h"

namespace r50::host {

// A seeded source of numbers for the random key walk. Its output depends on the seed alone: the
// engine is std::mt19937_64, whose sequence the language fixes, and every range is drawn here by
// rejection rather than through a std distribution, whose results differ between libraries.
class WalkRandom {
 public:
  explicit WalkRandom(std::uint64_t seed) : engine_(seed) {}

  // Uniform in [0, n); n must be at least 1.
  std::uint32_t below(std::uint32_t n);
  // Uniform in [low, high].
  std::uint32_t between(std::uint32_t low, std::uint32_t high) { return low + below(high - low + 1); }
  // An index into `weights`, each index as likely as its weight (the weights must not all be 0).
  std::size_t pick(std::span<const std::uint32_t> weights);

 private:
  std::mt19937_64 engine_;
};

// One key going down or up, `atMs` after the gesture began.
struct WalkKeyEvent {
  std::uint32_t atMs = 0;
  bool press = true;
  KeyCode key = KeyUp;
  bool operator==(const WalkKeyEvent&) const = default;
};

// What the walk does next: a tap, a hold or a chord of two keys, or a pause with no key. Every key
// a gesture presses it also releases; `lengthMs` runs from its start to the next gesture, past
// its last release.
struct WalkGesture {
  enum class Kind { Tap, Hold, Chord, Pause };
  Kind kind = Kind::Tap;
  std::vector<WalkKeyEvent> events;
  std::uint32_t lengthMs = 0;
};

// Makes the walk's gestures from a seed. Mostly taps of the arrows, ENT, EXIT, MENU, PAGES and the
// zoom keys; sometimes a hold of up to four seconds or a chord (two keys down together, often
// ZIN with ZOUT); now and then a pause long enough for the unit's idle timers. PWR and WPT are
// only ever tapped, PWR for well under the second that powers the unit off.
class WalkPlanner {
 public:
  // The longest a PWR tap lasts; a press of 1000 ms powers the unit off.
  static constexpr std::uint32_t kLongestPowerTapMs = 300;
  static constexpr std::uint32_t kLongestHoldMs = 4000;

  explicit WalkPlanner(std::uint64_t seed) : random_(seed) {}
  WalkGesture next();

 private:
  WalkGesture tap();
  WalkGesture hold();
  WalkGesture chord();
  WalkGesture pause();

  WalkRandom random_;
};

// What the walk needs of the unit: its keys, its clock, the group manager's close-all request and
// a few figures read while the unit stands still.
class WalkDevice {
 public:
  struct Probe {
    std::int32_t overlays = 0;         // overlays the group manager shows
    bool keyDown = false;              // the group manager believes a key is down
    // Device heap bytes the live objects need, and the highest that has been: the same objects
    // always give the same figure, whichever free chunks the heap happened to give them.
    std::int32_t heapInUse = 0;
    std::int32_t heapPeak = 0;
    std::uint32_t windowsOpened = 0;   // overlays opened since the unit started
    // What the unit keeps beyond its windows: the size of its settings store, the page it shows
    // and the settings that decide which chart views and overlays its chart pages make: the
    // zoom step all chart pages share and every chart page's data options (a hash of them). The
    // heap is compared only between moments where these agree.
    std::uint32_t storeBytes = 0;
    std::int32_t layoutMode = 0, layoutPage = 0;
    std::int32_t zoomStep = 0;
    std::uint64_t chartOptions = 0;
  };

  virtual ~WalkDevice() = default;
  // Device time since the run began.
  virtual std::uint32_t now() const = 0;
  // Returns once device time has reached `ms` (since the run began).
  virtual void waitUntil(std::uint32_t ms) = 0;
  // Lets the unit take in what it was just given and returns with the unit idle, at the same
  // device time.
  virtual void catchUp() = 0;
  virtual void press(KeyCode key) = 0;
  virtual void release(KeyCode key) = 0;
  // The group manager's own request to close every overlay.
  virtual void closeAllWindows() = 0;
  virtual bool interfaceStarted() = 0;
  virtual bool poweredOff() = 0;
  virtual Probe probe() = 0;
};

struct WalkFigures {
  std::uint64_t seed = 0;
  std::uint32_t deviceMs = 0;
  std::uint32_t keyPresses = 0;
  std::uint32_t taps = 0, holds = 0, chords = 0, pauses = 0;
  std::uint32_t exitPresses = 0;  // EXIT presses of the checks, which close what the walk opened
  std::uint32_t windowsOpened = 0;
  std::uint32_t checks = 0;       // close-all checks passed
  std::uint32_t settledStates = 0;  // distinct settings sizes and pages the checks met
  std::int32_t heapBaseline = 0;
  std::int32_t heapPeak = 0;
};

struct WalkResult {
  WalkFigures figures;
  std::optional<std::string> failure;  // the first check that failed, with seed, time and figures
};

// One line of figures: emulated time, keys, gestures, windows, checks and the heap.
std::string describeWalk(const WalkFigures& figures);

// Plays the walk of `seed` into the unit for `lengthMs` of device time and checks it as it goes.
// Every `checkEveryMs` (and once at the end) the walk lets go of its keys and lets the unit
// settle; then no key may be down, and (every other check) a run of EXIT presses must close every
// overlay. Then the walk brings the unit home: the group manager's CloseAllWindows, and ZOUT
// until the chart shows no zoom. At home the device heap (the least figure over six seconds
// without a pop-up) must hold what it held at the first such check, right after start-up (the
// baseline), as long as the unit keeps the same settings and
// page: a setting stored for the first time or another page legitimately holds more, so a check
// that finds the settings store of another size, or another page, takes its figure as the one
// that state must show from then on. The unit powering off is a failure too: the walk never holds
// PWR. The first failure ends the walk.
struct WalkSettings {
  std::uint64_t seed = 0;
  std::uint32_t lengthMs = 0;
  std::uint32_t checkEveryMs = 60'000;
  // How long the unit is left alone before each check: longer than its key, hold and popup help
  // timers, so that nothing a key started is still pending.
  std::uint32_t settleMs = 4'000;
};
WalkResult runRandomKeyWalk(WalkDevice& device, const WalkSettings& settings);

}  // namespace r50::host

#include "host/headless/RandomKeyWalk.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <tuple>
#include <numeric>

namespace r50::host {

std::uint32_t WalkRandom::below(std::uint32_t n) {
  // Outputs below 2^64 mod n are thrown away, so that every residue is equally likely.
  const std::uint64_t span = n;
  const std::uint64_t threshold = (0 - span) % span;
  std::uint64_t value;
  do {
    value = engine_();
  } while (value < threshold);
  return static_cast<std::uint32_t>(value % span);
}

std::size_t WalkRandom::pick(std::span<const std::uint32_t> weights) {
  const std::uint32_t total = std::accumulate(weights.begin(), weights.end(), 0u);
  std::uint32_t draw = below(total);
  for (std::size_t i = 0; i < weights.size(); ++i) {
    if (draw < weights[i]) return i;
    draw -= weights[i];
  }
  return weights.size() - 1;
}

namespace {

struct WeightedKey {
  KeyCode key;
  std::uint32_t weight;
};

// Taps: mostly the keys that move about the screens and open and close them.
constexpr std::array kTapKeys{
    WeightedKey{KeyUp, 12},    WeightedKey{KeyDown, 12},   WeightedKey{KeyLeft, 10},
    WeightedKey{KeyRight, 10}, WeightedKey{KeyEnter, 10},  WeightedKey{KeyExit, 10},
    WeightedKey{KeyMenu, 8},   WeightedKey{KeyPages, 8},   WeightedKey{KeyZoomIn, 7},
    WeightedKey{KeyZoomOut, 7}, WeightedKey{KeyWaypoint, 3}, WeightedKey{KeyPower, 2},
};
// Holds: the keys that repeat or act on a hold. Never PWR (a long press powers the unit off)
// and never WPT.
constexpr std::array kHoldKeys{
    WeightedKey{KeyUp, 3},    WeightedKey{KeyDown, 3},  WeightedKey{KeyLeft, 3},
    WeightedKey{KeyRight, 3}, WeightedKey{KeyZoomIn, 3}, WeightedKey{KeyZoomOut, 3},
    WeightedKey{KeyEnter, 1}, WeightedKey{KeyExit, 1},  WeightedKey{KeyMenu, 1},
    WeightedKey{KeyPages, 1},
};

template <std::size_t N>
KeyCode pickKey(WalkRandom& random, const std::array<WeightedKey, N>& keys) {
  std::array<std::uint32_t, N> weights{};
  for (std::size_t i = 0; i < N; ++i) weights[i] = keys[i].weight;
  return keys[random.pick(weights)].key;
}

enum GestureWeight : std::uint32_t { kTapWeight = 74, kHoldWeight = 12, kChordWeight = 10, kPauseWeight = 4 };

}  // namespace

WalkGesture WalkPlanner::next() {
  constexpr std::array<std::uint32_t, 4> kKinds{kTapWeight, kHoldWeight, kChordWeight, kPauseWeight};
  switch (random_.pick(kKinds)) {
    case 0:
      return tap();
    case 1:
      return hold();
    case 2:
      return chord();
    default:
      return pause();
  }
}

WalkGesture WalkPlanner::tap() {
  WalkGesture g;
  g.kind = WalkGesture::Kind::Tap;
  const KeyCode key = pickKey(random_, kTapKeys);
  const std::uint32_t down = random_.between(40, key == KeyPower ? kLongestPowerTapMs : 250);
  g.events = {{0, true, key}, {down, false, key}};
  g.lengthMs = down + random_.between(60, 700);
  return g;
}

WalkGesture WalkPlanner::hold() {
  WalkGesture g;
  g.kind = WalkGesture::Kind::Hold;
  const KeyCode key = pickKey(random_, kHoldKeys);
  const std::uint32_t down = random_.between(300, kLongestHoldMs);
  g.events = {{0, true, key}, {down, false, key}};
  g.lengthMs = down + random_.between(100, 800);
  return g;
}

WalkGesture WalkPlanner::chord() {
  WalkGesture g;
  g.kind = WalkGesture::Kind::Chord;
  KeyCode first = KeyZoomIn, second = KeyZoomOut;
  // The zoom pair is the chord the unit gives a meaning of its own; any other pair tests that a
  // second key while one is held goes where it should.
  if (random_.below(10) < 4) {
    if (random_.below(2) == 1) std::swap(first, second);
  } else {
    first = pickKey(random_, kHoldKeys);
    do {
      second = pickKey(random_, kHoldKeys);
    } while (second == first);
  }
  const std::uint32_t secondDown = random_.between(20, 300);
  const std::uint32_t firstUp = secondDown + random_.between(100, 1500);
  const std::uint32_t secondUp = firstUp + random_.between(0, 300);
  g.events = {{0, true, first}, {secondDown, true, second}};
  // Either key may come up first.
  if (random_.below(2) == 0) {
    g.events.push_back({firstUp, false, first});
    g.events.push_back({secondUp, false, second});
  } else {
    g.events.push_back({firstUp, false, second});
    g.events.push_back({secondUp, false, first});
  }
  g.lengthMs = secondUp + random_.between(100, 800);
  return g;
}

WalkGesture WalkPlanner::pause() {
  WalkGesture g;
  g.kind = WalkGesture::Kind::Pause;
  g.lengthMs = random_.between(500, 6000);
  return g;
}

std::string describeWalk(const WalkFigures& f) {
  char text[512];
  std::snprintf(text, sizeof text,
                "seed %llu: %.1f emulated minutes (%.2f h), %u key presses (%u taps, %u holds, %u chords, "
                "%u pauses; %u EXIT presses of the checks), %u windows opened, %u close-all checks "
                "passed over %u home states; device heap baseline %d bytes, peak %d bytes",
                static_cast<unsigned long long>(f.seed), f.deviceMs / 60000.0, f.deviceMs / 3600000.0,
                f.keyPresses, f.taps, f.holds, f.chords, f.pauses, f.exitPresses, f.windowsOpened, f.checks, f.settledStates,
                f.heapBaseline, f.heapPeak);
  return text;
}

namespace {

class Walk {
 public:
  Walk(WalkDevice& device, const WalkSettings& settings)
      : device_(device), settings_(settings), planner_(settings.seed) {
    result_.figures.seed = settings.seed;
  }

  WalkResult run() {
    constexpr std::uint32_t kStartLimitMs = 30'000;
    while (!device_.interfaceStarted()) {
      if (device_.poweredOff()) return finish("the unit powered off before its interface started");
      if (device_.now() >= kStartLimitMs) return finish("the interface did not start within 30 s");
      device_.waitUntil(device_.now() + 100);
    }
    if (!check()) return finish();

    // Gestures stop in time for the last check to end with the run.
    const std::uint32_t reserve = 2 * settings_.settleMs + 10'000;
    const std::uint32_t gesturesEnd = settings_.lengthMs > reserve ? settings_.lengthMs - reserve : 0;
    std::uint32_t nextCheck = device_.now() + settings_.checkEveryMs;
    for (;;) {
      // A check due so near the end is left to the last one.
      if (device_.now() >= nextCheck && device_.now() + reserve < gesturesEnd) {
        if (!check()) return finish();
        nextCheck = device_.now() + settings_.checkEveryMs;
      }
      const WalkGesture gesture = planner_.next();
      if (device_.now() + gesture.lengthMs > gesturesEnd) break;
      if (!play(gesture)) return finish();
    }
    if (!check()) return finish();
    if (device_.now() < settings_.lengthMs) device_.waitUntil(settings_.lengthMs);
    return finish();
  }

 private:
  bool play(const WalkGesture& gesture) {
    const std::uint32_t start = device_.now();
    for (const WalkKeyEvent& event : gesture.events) {
      device_.waitUntil(start + event.atMs);
      if (event.press) {
        device_.press(event.key);
        ++result_.figures.keyPresses;
      } else {
        device_.release(event.key);
      }
    }
    device_.waitUntil(start + gesture.lengthMs);
    switch (gesture.kind) {
      case WalkGesture::Kind::Tap:
        ++result_.figures.taps;
        break;
      case WalkGesture::Kind::Hold:
        ++result_.figures.holds;
        break;
      case WalkGesture::Kind::Chord:
        ++result_.figures.chords;
        break;
      case WalkGesture::Kind::Pause:
        ++result_.figures.pauses;
        break;
    }
    if (device_.poweredOff()) return fail("the unit powered off, though the walk never holds PWR");
    return true;
  }

  void settle() {
    device_.waitUntil(device_.now() + settings_.settleMs);
    device_.catchUp();
  }

  // The heap at home: the least it holds over six seconds with no overlay open, looked at every
  // 10 ms. The ping cycle, the timers and a notice still running (the demo notice lasts 5 s) keep
  // a few bytes alive at some moments and none at others; what stays at every moment is what the
  // unit keeps. The unit raises pop-ups of its own (an alarm, the demo notice every 30 s): a
  // stretch in which one shows is weighed again after closing it. Nothing when none was free of
  // them.
  std::optional<WalkDevice::Probe> weighAtHome() {
    constexpr int kAttempts = 5;
    constexpr int kLooks = 600;
    constexpr std::uint32_t kStepMs = 10;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      std::optional<WalkDevice::Probe> least;
      for (int i = 0; i < kLooks; ++i) {
        device_.waitUntil(device_.now() + kStepMs);
        device_.catchUp();
        const WalkDevice::Probe probe = device_.probe();
        if (probe.overlays != 0) {
          least.reset();
          break;
        }
        if (!least || probe.heapInUse < least->heapInUse) least = probe;
      }
      if (least) return least;
      device_.closeAllWindows();
      device_.catchUp();
    }
    return std::nullopt;
  }

  // Presses and lets go of `key` as a short tap, and lets the unit take it in.
  void tapForCheck(KeyCode key) {
    const std::uint32_t start = device_.now();
    device_.press(key);
    device_.waitUntil(start + 100);
    device_.release(key);
    device_.waitUntil(start + 400);
    device_.catchUp();
  }

  // Every other check first closes the overlays the way a user does, with EXIT; every check then
  // brings the unit home and weighs the heap.
  bool check() {
    settle();
    if (device_.poweredOff()) return fail("the unit powered off, though the walk never holds PWR");
    WalkDevice::Probe probe = device_.probe();
    if (probe.keyDown) return fail("a key is still down for the group manager after every key was released");

    const bool first = checksRun_ == 0;
    if (checksRun_++ % 2 == 1) {
      // More presses than the overlay stack holds: an alarm raised meanwhile gets its own.
      constexpr int kMaxExitPresses = 20;
      int presses = 0;
      while (probe.overlays > 0 && presses < kMaxExitPresses) {
        tapForCheck(KeyExit);
        ++presses;
        ++result_.figures.exitPresses;
        probe = device_.probe();
      }
      if (probe.overlays > 0) {
        return fail(std::to_string(probe.overlays) + " overlays still open after " + std::to_string(presses) +
                    " EXIT presses");
      }
    }

    device_.closeAllWindows();
    device_.catchUp();
    probe = device_.probe();
    if (probe.overlays != 0) {
      return fail(std::to_string(probe.overlays) + " overlays still open after CloseAllWindows");
    }
    // The chart's deepest zoom is two steps in; a ZOUT with none left is refused.
    constexpr int kZoomOutPresses = 3;
    for (int i = 0; i < kZoomOutPresses; ++i) tapForCheck(KeyZoomOut);
    settle();
    // A few bytes may stay alive for a minute or so after the keys (seen: 8 bytes for over 30 s);
    // a leak stays for good. So a figure that does not match is weighed again, every ten seconds
    // for two minutes, before the check fails.
    constexpr int kWeighings = 13;
    std::optional<std::int32_t> expected;
    for (int weighing = 0; weighing < kWeighings; ++weighing) {
      if (weighing > 0) settle();
      const std::optional<WalkDevice::Probe> home = weighAtHome();
      if (!home) return fail("an overlay opened again within six seconds of every CloseAllWindows");
      probe = *home;
      const SettledState state{probe.storeBytes, probe.layoutMode, probe.layoutPage, probe.zoomStep,
                               probe.chartOptions};
      if (first) result_.figures.heapBaseline = probe.heapInUse;
      const auto [known, isNew] = heapAtHome_.try_emplace(state, probe.heapInUse);
      if (isNew) ++result_.figures.settledStates;
      expected = known->second;
      if (probe.heapInUse == *expected) break;
    }
    if (probe.heapInUse != *expected) {
      return fail("at home after CloseAllWindows the device heap holds " + std::to_string(probe.heapInUse) +
                  " bytes, " + (probe.heapInUse > *expected ? "+" : "") + std::to_string(probe.heapInUse - *expected) +
                  " against the " + std::to_string(*expected) + " it held before with the same settings (" +
                  std::to_string(probe.storeBytes) + " bytes, zoom step " + std::to_string(probe.zoomStep) +
                  ") and page (" + std::to_string(probe.layoutMode) + ", " +
                  std::to_string(probe.layoutPage) + "), weighed " + std::to_string(kWeighings) + " times");
    }
    ++result_.figures.checks;
    return true;
  }

  bool fail(const std::string& what) {
    failure_ = what;
    return false;
  }

  WalkResult finish(const std::string& what = {}) {
    if (!what.empty()) failure_ = what;
    WalkFigures& f = result_.figures;
    f.deviceMs = device_.now();
    const WalkDevice::Probe probe = device_.probe();
    f.windowsOpened = probe.windowsOpened;
    f.heapPeak = probe.heapPeak;
    if (!failure_.empty()) {
      result_.failure = "random key walk, seed " + std::to_string(settings_.seed) + ": at " +
                        std::to_string(f.deviceMs) + " ms of device time, " + failure_ + "; figures: " +
                        describeWalk(f);
    }
    return result_;
  }

  WalkDevice& device_;
  WalkSettings settings_;
  WalkPlanner planner_;
  WalkResult result_;
  std::string failure_;
  std::uint32_t checksRun_ = 0;
  // The settings store's size, the page shown, the chart pages' zoom step and their data
  // options: what the unit holds besides its windows.
  using SettledState = std::tuple<std::uint32_t, std::int32_t, std::int32_t, std::int32_t, std::uint64_t>;
  std::map<SettledState, std::int32_t> heapAtHome_;
};

}  // namespace

WalkResult runRandomKeyWalk(WalkDevice& device, const WalkSettings& settings) {
  return Walk(device, settings).run();
}

}  // namespace r50::host

// The random key walk: its seeded gestures, and its checks against a small stand-in unit whose
// faults each case chooses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/headless/RandomKeyWalk.h"

namespace {

using namespace r50;
using namespace r50::host;
using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(WalkRandom, DrawsEveryValueOfARangeFromTheSeedAlone) {
  // The figures of a seed must not change with the library or the host: a fault found with a
  // seed is found again with it. (The engine's first output for seed 1 is 2469588189546311528.)
  WalkRandom pinned(1);
  std::vector<std::uint32_t> first;
  for (int i = 0; i < 6; ++i) first.push_back(pinned.below(1000));
  EXPECT_EQ(first, (std::vector<std::uint32_t>{528, 462, 930, 246, 384, 409}));

  WalkRandom random(99);
  std::array<int, 7> seen{};
  for (int i = 0; i < 7000; ++i) {
    const std::uint32_t v = random.between(3, 9);
    ASSERT_GE(v, 3u);
    ASSERT_LE(v, 9u);
    ++seen[v - 3];
  }
  for (int count : seen) EXPECT_NEAR(count, 1000, 150);
  // A weight of 0 is never picked; the others as often as their weights say.
  const std::array<std::uint32_t, 4> weights{0, 1, 0, 3};
  std::array<int, 4> picked{};
  for (int i = 0; i < 4000; ++i) ++picked[random.pick(weights)];
  EXPECT_EQ(picked[0], 0);
  EXPECT_EQ(picked[2], 0);
  EXPECT_NEAR(picked[3], 3 * picked[1], 400);
  EXPECT_EQ(random.below(1), 0u);
}

TEST(WalkPlanner, GesturesPressOnlyKeysThatAreUpAndReleaseEveryKeyTheyPress) {
  constexpr std::array kTapOnly{KeyPower, KeyWaypoint};
  for (std::uint64_t seed : {1u, 2u, 12345u}) {
    SCOPED_TRACE(seed);
    WalkPlanner planner(seed);
    std::map<WalkGesture::Kind, int> kinds;
    std::set<KeyCode> tapped, chorded;
    bool zoomChord = false;
    for (int i = 0; i < 5000; ++i) {
      const WalkGesture g = planner.next();
      ++kinds[g.kind];
      std::map<KeyCode, std::uint32_t> downSince;
      std::uint32_t last = 0;
      int mostDown = 0;
      for (const WalkKeyEvent& e : g.events) {
        ASSERT_GE(e.atMs, last) << "events in time order";
        last = e.atMs;
        if (e.press) {
          ASSERT_FALSE(downSince.contains(e.key)) << "a key pressed while down";
          downSince[e.key] = e.atMs;
          mostDown = std::max(mostDown, static_cast<int>(downSince.size()));
        } else {
          ASSERT_TRUE(downSince.contains(e.key)) << "a key released while up";
          const std::uint32_t held = e.atMs - downSince[e.key];
          downSince.erase(e.key);
          if (e.key == KeyPower) {
            EXPECT_LE(held, WalkPlanner::kLongestPowerTapMs) << "PWR held towards power-off";
          }
          EXPECT_LE(held, WalkPlanner::kLongestHoldMs + 2000);
        }
      }
      EXPECT_TRUE(downSince.empty()) << "a gesture left a key down";
      EXPECT_GT(g.lengthMs, last) << "the next gesture starts after the last release";
      switch (g.kind) {
        case WalkGesture::Kind::Tap:
          ASSERT_EQ(g.events.size(), 2u);
          tapped.insert(g.events[0].key);
          break;
        case WalkGesture::Kind::Hold:
          ASSERT_EQ(g.events.size(), 2u);
          EXPECT_GE(g.events[1].atMs, 300u);
          EXPECT_LE(g.events[1].atMs, WalkPlanner::kLongestHoldMs);
          for (KeyCode key : kTapOnly) EXPECT_NE(g.events[0].key, key);
          break;
        case WalkGesture::Kind::Chord:
          EXPECT_EQ(mostDown, 2) << "a chord has two keys down together";
          for (const WalkKeyEvent& e : g.events) {
            chorded.insert(e.key);
            for (KeyCode key : kTapOnly) EXPECT_NE(e.key, key);
          }
          zoomChord |= (g.events[0].key == KeyZoomIn || g.events[0].key == KeyZoomOut) &&
                       (g.events[1].key == KeyZoomIn || g.events[1].key == KeyZoomOut);
          break;
        case WalkGesture::Kind::Pause:
          EXPECT_TRUE(g.events.empty());
          break;
      }
    }
    // Mostly taps, every kind of gesture, every key tapped.
    EXPECT_GT(kinds[WalkGesture::Kind::Tap], 3 * (kinds[WalkGesture::Kind::Hold] + kinds[WalkGesture::Kind::Chord]));
    for (auto kind : {WalkGesture::Kind::Hold, WalkGesture::Kind::Chord, WalkGesture::Kind::Pause}) {
      EXPECT_GT(kinds[kind], 50);
    }
    EXPECT_EQ(tapped.size(), 12u);
    EXPECT_TRUE(zoomChord);
    EXPECT_GE(chorded.size(), 8u);
  }
}

// The faults a case switches on in the stand-in unit below.
struct UnitFaults {
  std::int32_t keptPerClose = 0;            // bytes a closed overlay leaves behind
  std::optional<KeyCode> lostRelease{};       // this key's release never arrives
  bool exitLeavesLast = false;              // EXIT cannot close the bottom overlay
  bool closeAllLeavesLast = false;          // CloseAllWindows leaves the bottom overlay
  std::optional<std::uint32_t> powerOffAt{};  // the unit powers off by itself
  std::uint32_t startsAt = 3'000;           // when the interface is up
  bool transientMessages = false;           // 24 bytes alive in every other 10 ms
  bool storesNewSettings = false;           // WPT stores a setting the first time: 16 more bytes
  std::uint32_t popUpEveryMs = 0;           // the unit raises a pop-up of its own this often
  std::uint32_t lingerMs = 0;               // ENT keeps 8 bytes alive this long
  bool pagesMovesTheKeys = false;           // PAGES gives the keys to a pane without a chart,
                                            // which ignores ZIN and ZOUT (the zoom stays)
  bool zoomOutKeepsTheView = false;         // ZOUT says no zoom but keeps the zoomed view
};


// A unit reduced to what the walk sees. Its clock moves only when the walk waits. MENU opens an
// overlay of kWindowBytes, EXIT closes the top one, ZIN adds a zoomed view of kViewBytes and ZOUT
// takes it away again; PWR held for a second powers it off. A case switches on the faults.
class FakeUnit final : public WalkDevice {
 public:
  static constexpr std::int32_t kBaseBytes = 300'000;
  static constexpr std::int32_t kWindowBytes = 2'000;
  static constexpr std::int32_t kViewBytes = 50'000;

  explicit FakeUnit(UnitFaults faults = {}) : faults_(faults) {}

  std::uint32_t now() const override { return now_; }
  void waitUntil(std::uint32_t ms) override {
    if (ms <= now_) return;
    if (faults_.popUpEveryMs != 0 && ms / faults_.popUpEveryMs != now_ / faults_.popUpEveryMs) openOverlay();
    now_ = ms;
  }
  void catchUp() override {}
  void press(KeyCode key) override {
    EXPECT_FALSE(down_.contains(key)) << "pressed while down";
    down_[key] = now_;
    log_.push_back({now_, true, key});
    if (key == KeyMenu) {
      openOverlay();
    } else if (key == KeyExit && overlays_ > (faults_.exitLeavesLast ? 1 : 0)) {
      closeTop();
    } else if (key == KeyPages && faults_.pagesMovesTheKeys) {
      keysOnChart_ = !keysOnChart_;
    } else if (key == KeyZoomIn && !zoomed_ && keysOnChart_) {
      zoomed_ = true;
      heap_ += kViewBytes;
    } else if (key == KeyZoomOut && zoomed_ && keysOnChart_) {
      zoomed_ = false;
      if (!faults_.zoomOutKeepsTheView) heap_ -= kViewBytes;
    } else if (key == KeyEnter && faults_.lingerMs != 0) {
      lingerUntil_ = now_ + faults_.lingerMs;
    } else if (key == KeyWaypoint && faults_.storesNewSettings && storeBytes_ == 100) {
      storeBytes_ += 12;
      heap_ += 16;
    }
  }
  void release(KeyCode key) override {
    EXPECT_TRUE(down_.contains(key)) << "released while up";
    log_.push_back({now_, false, key});
    if (key == KeyPower && now_ - down_[key] >= 1000) poweredOff_ = true;
    if (key != faults_.lostRelease) stuck_.erase(key); else stuck_.insert(key);
    down_.erase(key);
  }
  void closeAllWindows() override {
    while (overlays_ > (faults_.closeAllLeavesLast ? 1 : 0)) closeTop();
  }
  bool interfaceStarted() override { return now_ >= faults_.startsAt; }
  bool poweredOff() override {
    return poweredOff_ || (faults_.powerOffAt && now_ >= *faults_.powerOffAt);
  }
  Probe probe() override {
    Probe p;
    p.overlays = overlays_;
    p.keyDown = !stuck_.empty();
    p.heapInUse = heap_ + (faults_.transientMessages && (now_ / 10) % 2 == 1 ? 24 : 0) + (now_ < lingerUntil_ ? 8 : 0);
    peak_ = std::max(peak_, p.heapInUse);
    p.heapPeak = peak_;
    p.windowsOpened = opened_;
    p.storeBytes = storeBytes_;
    p.zoomStep = zoomed_ ? 1 : 0;
    return p;
  }

  const std::vector<WalkKeyEvent>& log() const { return log_; }
  std::uint32_t presses() const {
    return static_cast<std::uint32_t>(std::count_if(log_.begin(), log_.end(), [](const WalkKeyEvent& e) { return e.press; }));
  }

 private:
  void openOverlay() {
    if (overlays_ == 15) return;
    ++overlays_;
    ++opened_;
    heap_ += kWindowBytes;
  }
  void closeTop() {
    --overlays_;
    heap_ -= kWindowBytes - faults_.keptPerClose;
  }

  UnitFaults faults_;
  std::uint32_t now_ = 0;
  std::map<KeyCode, std::uint32_t> down_;
  std::set<KeyCode> stuck_;
  std::vector<WalkKeyEvent> log_;
  std::int32_t overlays_ = 0;
  std::uint32_t opened_ = 0;
  std::int32_t heap_ = kBaseBytes;
  std::int32_t peak_ = 0;
  std::uint32_t storeBytes_ = 100;
  bool zoomed_ = false;
  bool keysOnChart_ = true;
  bool poweredOff_ = false;
  std::uint32_t lingerUntil_ = 0;
};

constexpr std::uint32_t kTenMinutes = 10 * 60'000;

TEST(RandomKeyWalk, ASoundUnitPassesEveryCheckAndTheFiguresAddUp) {
  struct Case {
    const char* name;
    UnitFaults faults;
  };
  const Case cases[] = {
      {"sound", {}},
      // A ping's message alive at some moments is no leak.
      {"messages in flight", {.transientMessages = true}},
      // A setting stored for the first time holds more from then on.
      {"a new setting", {.storesNewSettings = true}},
      // Pop-ups the unit raises by itself (an alarm, the demo notice) come and go between keys.
      {"pop-ups of its own", {.popUpEveryMs = 7'000}},
      // Bytes a key keeps alive for a while are gone when the heap is weighed again.
      {"bytes that linger after a key", {.lingerMs = 12'000}},
      // With the keys on another pane ZOUT cannot take the zoom back: the zoomed view the stored
      // zoom step asks for is no leak.
      {"a zoom the walk cannot take back", {.pagesMovesTheKeys = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeUnit unit(c.faults);
    const WalkResult result = runRandomKeyWalk(unit, {7, kTenMinutes});
    ASSERT_FALSE(result.failure) << *result.failure;
    const WalkFigures& f = result.figures;
    EXPECT_EQ(f.seed, 7u);
    // The walk lasts as long as asked; a last check slowed by pop-ups may end it a little later.
    EXPECT_GE(f.deviceMs, kTenMinutes);
    EXPECT_LT(f.deviceMs, kTenMinutes + 30'000);
    // The first check, one about every minute while gestures go on (a check takes a while), and
    // the last.
    EXPECT_GE(f.checks, 9u);
    EXPECT_LE(f.checks, 11u);
    EXPECT_GT(f.taps + f.holds + f.chords + f.pauses, 300u);
    // Every press the unit saw is the walk's, an EXIT of a check or a ZOUT taking the unit home.
    EXPECT_EQ(unit.presses(), f.keyPresses + f.exitPresses + 3 * f.checks);
    EXPECT_GT(f.windowsOpened, 10u);
    EXPECT_EQ(f.heapBaseline, FakeUnit::kBaseBytes);
    EXPECT_GE(f.heapPeak, FakeUnit::kBaseBytes + FakeUnit::kViewBytes + FakeUnit::kWindowBytes);
    EXPECT_EQ(f.settledStates, c.faults.storesNewSettings || c.faults.pagesMovesTheKeys ? 2u : 1u);
  }
}

TEST(RandomKeyWalk, AFaultEndsTheWalkNamingSeedTimeAndFigures) {
  struct Case {
    const char* name;
    UnitFaults faults;
    const char* says;
  };
  const Case cases[] = {
      {"a closed window leaves bytes behind", {.keptPerClose = 8},
       "at home after CloseAllWindows the device heap holds"},
      {"a zoomed view outlives its zoom", {.zoomOutKeepsTheView = true},
       "against the 300000 it held before with the same settings (100 bytes, zoom step 0) and page (0, 0)"},
      {"a key stays down", {.lostRelease = KeyEnter},
       "a key is still down for the group manager after every key was released"},
      {"EXIT cannot close an overlay", {.exitLeavesLast = true}, "1 overlays still open after 20 EXIT presses"},
      {"CloseAllWindows leaves an overlay", {.closeAllLeavesLast = true},
       "1 overlays still open after CloseAllWindows"},
      {"the unit powers off", {.powerOffAt = 200'000}, "the unit powered off, though the walk never holds PWR"},
      {"the interface never starts", {.startsAt = 0xFFFFFFFF}, "the interface did not start within 30 s"},
      {"a pop-up reopens at once", {.popUpEveryMs = 10}, "an overlay opened again within six seconds of every CloseAllWindows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeUnit unit(c.faults);
    const WalkResult result = runRandomKeyWalk(unit, {31, kTenMinutes});
    if (!result.failure) {
      ADD_FAILURE() << "the walk found nothing";
      continue;
    }
    const std::string& text = *result.failure;
    EXPECT_THAT(text, StartsWith("random key walk, seed 31: at " + std::to_string(unit.now()) + " ms of device time, "));
    EXPECT_THAT(text, HasSubstr(c.says));
    EXPECT_THAT(text, HasSubstr("; figures: seed 31: "));
    EXPECT_THAT(text, HasSubstr(" key presses ("));
    // The walk stopped at the fault.
    EXPECT_LT(unit.now(), kTenMinutes);
    EXPECT_EQ(result.figures.deviceMs, unit.now());
  }
}

TEST(RandomKeyWalk, TheSameSeedPressesTheSameKeysAtTheSameTimes) {
  FakeUnit first, again, other;
  const WalkResult a = runRandomKeyWalk(first, {5, kTenMinutes});
  const WalkResult b = runRandomKeyWalk(again, {5, kTenMinutes});
  runRandomKeyWalk(other, {6, kTenMinutes});
  EXPECT_EQ(first.log(), again.log());
  EXPECT_EQ(describeWalk(a.figures), describeWalk(b.figures));
  EXPECT_NE(first.log(), other.log());
}

}  // namespace

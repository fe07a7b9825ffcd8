#include "sonar/BottomTracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "foundation/Numeric.h"
#include "foundation/Random.h"
#include "kernel/KernelLock.h"
#include "tests/support/ChildProcess.h"
#include "sonar/SonarBuffers.h"

namespace r50 {
namespace {

// A 0..100 feet range: 2000 depth bins of 0.05 feet, 1280 raw samples of 0.078125 feet.
constexpr float kRangeBottom = 100.0f;
constexpr float kBin = kRangeBottom * 0.0005f;
constexpr float kPerRaw = kRangeBottom / kRawPingSamples;

// One ping with echoes painted into both the raw ping and the depth column.
struct Ping {
  std::array<std::uint8_t, kRawPingSamples> raw{};
  std::array<std::uint8_t, kDepthBins> bins{};

  // An echo from `depth` feet, `thickness` feet thick.
  Ping& echo(float depth, std::uint8_t level, float thickness = 2.0f) {
    for (int b = roundNearest(depth / kBin); b < roundNearest((depth + thickness) / kBin) && b < kDepthBins; ++b) {
      bins[static_cast<std::size_t>(b)] = level;
    }
    for (int s = roundNearest(depth / kPerRaw); s < roundNearest((depth + thickness) / kPerRaw) && s < kRawPingSamples;
         ++s) {
      raw[static_cast<std::size_t>(s)] = level;
    }
    return *this;
  }
  static Ping bottomAt(float depth) { return Ping().echo(depth, 200); }
};

BottomTracker::Result track(BottomTracker& tracker, const Ping& ping, std::uint8_t maxNoise = 0) {
  return tracker.track({ping.raw.data(), kPerRaw, 0.0f, kRangeBottom, 0, ping.bins.data(), kBin, 0, maxNoise});
}

TEST(BottomTracker, ACleanBottomAt40FeetIsAcceptedOnTheFourthPingAfterAReset) {
  BottomTracker tracker;
  const Ping ping = Ping::bottomAt(40.0f);
  // Regime 0 looks at 0.4..30 feet and sees nothing: on to regime 1 (20..300 feet).
  BottomTracker::Result result = track(tracker, ping);
  EXPECT_FALSE(result.valid);
  EXPECT_EQ(tracker.regimeIndex(), 1);
  EXPECT_TRUE(tracker.isAcquiring());
  EXPECT_NEAR(tracker.windowTop(), 1.15f, 0.01f) << "window starts below the surface clutter";
  EXPECT_NEAR(tracker.windowBottom(), 30.0f, 0.01f);
  // Two hits are not enough.
  for (int hit = 1; hit <= 2; ++hit) {
    result = track(tracker, ping);
    EXPECT_FALSE(result.valid) << "hit " << hit;
    EXPECT_TRUE(tracker.isAcquiring());
  }
  // The third hit accepts it, and every depth slot holds it at once.
  result = track(tracker, ping);
  EXPECT_TRUE(result.valid);
  EXPECT_TRUE(tracker.isTracking());
  EXPECT_FLOAT_EQ(result.digitalDepth, 40.0f);
  for (float depth : tracker.depthRing()) EXPECT_FLOAT_EQ(depth, 40.0f);
  EXPECT_EQ(tracker.regimeIndex(), 1);
  EXPECT_FLOAT_EQ(tracker.regime().LastValidDepth, 40.0f);
}

TEST(BottomTracker, RegimeFollowsTheAcceptedDepthOnTheSamePing) {
  BottomTracker tracker;
  // 26 feet lies in regime 0's window; accepted there, it moves the tracker to regime 1 at once.
  const Ping at26 = Ping::bottomAt(26.0f);
  track(tracker, at26);
  track(tracker, at26);
  EXPECT_EQ(tracker.regimeIndex(), 0);
  const std::uint8_t digLine = tracker.regime().DigLine;
  BottomTracker::Result result = track(tracker, at26);
  ASSERT_TRUE(result.valid);
  EXPECT_EQ(tracker.regimeIndex(), 1);
  EXPECT_FLOAT_EQ(tracker.regime().LastValidDepth, 26.0f);
  EXPECT_NEAR(tracker.regime().DigLine, digLine, 12) << "the new regime carries the old one's state";
  // 24 feet accepted in regime 1 moves it back to regime 0.
  result = track(tracker, Ping::bottomAt(24.0f));
  ASSERT_TRUE(result.valid);
  EXPECT_EQ(tracker.regimeIndex(), 0);
  EXPECT_FLOAT_EQ(tracker.regime().LastValidDepth, 24.0f);
  EXPECT_NEAR(result.digitalDepth, (7 * 26.0f + 24.0f) / 8, 1e-4);
}

// The tick's noise update writes the current regime's record inside its interrupt bracket. A
// regime move (a new regime, its record copied over from the old one) is done whole before that
// bracket or after it: while the tick is inside, the move waits, so the tick never writes a record
// half copied. Run in a process of its own, whose kernel lock is switched on.
TEST(BottomTracker, ARegimeMoveWaitsWhileTheTickIsInsideItsBracket) {
  const test::ChildOutcome outcome = test::runInChildProcess([](std::string& output) {
    kernelLock().enable();
    BottomTracker tracker;
    const Ping at26 = Ping::bottomAt(26.0f);
    track(tracker, at26);
    track(tracker, at26);
    // The third ping accepts 26 feet and moves the tracker to regime 1; the tick holds the
    // kernel lock meanwhile, as its bracket does.
    std::atomic<bool> moved{false};
    kernelLock().enter();
    std::thread task([&] {
      track(tracker, at26);
      moved = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int regimeSeenByTheTick = tracker.regimeIndex();
    const bool movedMeanwhile = moved.load();
    kernelLock().leave();
    task.join();
    output = "inside the bracket: regime " + std::to_string(regimeSeenByTheTick) + ", move done " +
             std::to_string(movedMeanwhile) + "; after it: regime " + std::to_string(tracker.regimeIndex());
  });
  ASSERT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.output, "inside the bracket: regime 0, move done 0; after it: regime 1");
}

TEST(BottomTracker, TrackingHoldsTheDepthThroughMissesUntilTheBottomIsLost) {
  BottomTracker tracker;
  const Ping bottom = Ping::bottomAt(40.0f);
  for (int i = 0; i < 4; ++i) track(tracker, bottom);
  ASSERT_TRUE(tracker.isTracking());

  // One missing echo: still valid, same depth; the echo comes back and is taken again.
  const Ping empty;
  BottomTracker::Result result = track(tracker, empty);
  EXPECT_TRUE(result.valid);
  EXPECT_FLOAT_EQ(result.digitalDepth, 40.0f);
  result = track(tracker, bottom);
  EXPECT_TRUE(result.valid);
  EXPECT_EQ(tracker.regime().miss, 0);

  // 17 misses in a row: the next ping finds the tracker lost and the bottom invalid.
  for (int miss = 1; miss <= 17; ++miss) {
    result = track(tracker, empty);
    EXPECT_TRUE(result.valid) << "miss " << miss;
    EXPECT_FLOAT_EQ(result.digitalDepth, 40.0f);
  }
  result = track(tracker, empty);
  EXPECT_TRUE(tracker.isLost());
  EXPECT_FALSE(result.valid);
  // Three hits in a row bring it back (the window has widened around the last depth).
  const Ping moved = Ping::bottomAt(44.0f);
  track(tracker, moved);
  track(tracker, moved);
  result = track(tracker, moved);
  EXPECT_TRUE(result.valid);
  EXPECT_TRUE(tracker.isTracking());
  EXPECT_FLOAT_EQ(result.digitalDepth, 44.0f);
}

TEST(BottomTracker, AnEchoJustBelowTheSurfaceClutterIsNeverTheBottom) {
  BottomTracker tracker;
  // Clutter over bins 0..29 (to 1.5 feet); the surface ends 12 quiet bins later, at bin 42. An echo
  // at 2.25 feet (bin 45), above the threshold 150 but below the strong threshold 153.
  Ping ping;
  ping.echo(0.0f, 200, 1.5f).echo(2.25f, 152, 0.5f);
  const BottomTracker::Result result = track(tracker, ping);
  EXPECT_FALSE(result.valid);
  // The threshold rose by 50 for the clutter and fell by 12 for a ping without echo; regime 0 keeps
  // it when the tracker moves on.
  EXPECT_EQ(tracker.regime(0).DigLine, 150 + 50 - 12);
  EXPECT_NEAR(result.surfaceDepth, 42 * kBin, 1e-4);
  for (int i = 0; i < 30; ++i) EXPECT_FALSE(track(tracker, ping).valid) << i;
}

TEST(BottomTracker, NoiseAtTheThresholdHidesEverythingAndRaisesTheThresholdBy6) {
  BottomTracker tracker;
  const Ping bottom = Ping::bottomAt(40.0f);
  for (int i = 0; i < 4; ++i) track(tracker, bottom);
  ASSERT_TRUE(tracker.isTracking());
  const int maximum = BottomTracker::kRegimeTable[1].maximumDigLine;
  // The noise level L is MaxNoiseValue + 2 for small values, else + 1/16 of it; each ping gets the
  // MaxNoiseValue whose L equals the current threshold.
  const auto levelOf = [](int n) { return (n & 0xF0) <= 32 ? n + 2 : n + n / 16; };
  int exact = 0;
  for (int ping = 0; ping < 15; ++ping) {
    const int before = tracker.regime().DigLine;
    int noise = 0;
    while (noise < 255 && levelOf(noise) < before) ++noise;
    track(tracker, bottom, static_cast<std::uint8_t>(noise));
    exact += levelOf(noise) == before;
    const int expected = levelOf(noise) == before ? std::min(before + 6, maximum) : tracker.regime().DigLine;
    EXPECT_EQ(tracker.regime().DigLine, expected) << "ping " << ping;
    EXPECT_GE(tracker.regime().DigLine, before);
    EXPECT_LE(tracker.regime().DigLine, maximum);
    EXPECT_GT(tracker.regime().miss, 0) << "the bottom is not seen through the noise";
  }
  EXPECT_EQ(tracker.regime().DigLine, maximum);
  EXPECT_GE(exact, 5) << "most pings see noise exactly at the threshold";
}

TEST(BottomTracker, FollowsAMovingBottomWithinTheWindow) {
  BottomTracker tracker;
  for (int i = 0; i < 4; ++i) track(tracker, Ping::bottomAt(40.0f));
  // The bottom shelves from 40 to 60 feet by 0.5 feet per ping.
  BottomTracker::Result result;
  for (float depth = 40.5f; depth <= 60.0f; depth += 0.5f) {
    result = track(tracker, Ping::bottomAt(depth));
    ASSERT_TRUE(result.valid) << depth;
    EXPECT_NEAR(tracker.regime().LastValidDepth, depth, kBin) << depth;
  }
  // The digital depth is the mean of the last 8 depths.
  EXPECT_NEAR(result.digitalDepth, 60.0f - 3.5f * 0.5f, 0.01f);
}

TEST(BottomTracker, StartsOverWhenTheLostWindowPassesEveryBottom) {
  BottomTracker tracker;
  for (int i = 0; i < 4; ++i) track(tracker, Ping::bottomAt(40.0f));
  const Ping empty;
  int pings = 0;
  while (!tracker.isAcquiring() && pings < 200) {
    track(tracker, empty);
    ++pings;
  }
  EXPECT_TRUE(tracker.isAcquiring()) << "the widening window ends in a reset";
  EXPECT_GT(pings, 18);
  // Acquiring again, a new bottom is found.
  for (int i = 0; i < 12 && !track(tracker, Ping::bottomAt(12.0f)).valid; ++i) {
  }
  EXPECT_TRUE(tracker.isTracking());
  EXPECT_NEAR(tracker.depthRing()[0], 12.0f, kBin);
}

TEST(BottomTracker, AnyRangeAndAnyPingStayInsideTheColumns) {
  // Ranges from 2 feet to the 10000-foot limit, with a top above 0, and pings of random speckle
  // and random noise levels: every result stays a depth inside the depth column.
  const std::pair<float, float> ranges[] = {{0.0f, 2.0f}, {0.0f, 115.5f}, {50.0f, 60.0f}, {0.0f, 10000.0f},
                                            {9000.0f, 10000.0f}};
  Random random;
  for (auto [top, bottom] : ranges) {
    BottomTracker tracker;
    std::array<std::uint8_t, kRawPingSamples> raw{};
    std::array<std::uint8_t, kDepthBins> bins{};
    const float binSize = bottom * 0.0005f;
    for (int ping = 0; ping < 300; ++ping) {
      const std::uint32_t kind = random.next() % 4;
      for (std::uint8_t& v : raw) v = static_cast<std::uint8_t>(kind == 0 ? 0 : random.next() % (kind * 85));
      for (std::uint8_t& v : bins) v = static_cast<std::uint8_t>(kind == 0 ? 0 : random.next() % (kind * 85));
      const auto noise = static_cast<std::uint8_t>(random.next() % 256);
      const BottomTracker::Result result = tracker.track({raw.data(), (bottom - top) / kRawPingSamples, top, bottom, 0,
                                                          bins.data(), binSize, static_cast<std::int32_t>(noise / 2), noise});
      ASSERT_GE(result.digitalDepth, 0.0f) << top << ".." << bottom << " ping " << ping;
      ASSERT_LE(result.digitalDepth, binSize * kDepthBins) << top << ".." << bottom << " ping " << ping;
      ASSERT_GE(result.bottomEdge, 0.0f);
      ASSERT_LE(result.bottomEdge, binSize * kDepthBins);
      ASSERT_GE(result.surfaceDepth, 0.0f);
      ASSERT_GE(tracker.regime().DigLine, BottomTracker::kRegimeTable[static_cast<std::size_t>(tracker.regimeIndex())].minimumDigLine);
    }
  }
}

}  // namespace
}  // namespace r50

#include "sonar/SignalConditioner.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "kernel/KernelLock.h"
#include "sonar/BottomTracker.h"
#include "sonar/SonarBuffers.h"
#include "tests/support/ChildProcess.h"

namespace r50 {
namespace {

// A conditioner and tracker as the engine keeps them, with a noise window of the 50 ms duty.
struct Channel {
  SignalConditioner signal;
  BottomTracker tracker;
  std::array<std::uint8_t, kNoiseWindowSamples + 1> noise{};

  explicit Channel(ChartOptions options = {}) {
    signal.setChartOptions(options);
    signal.applyColumnOptions();
  }
  // One duty with every noise sample at `level` (a live receiver).
  void tick(std::uint8_t level = 0) {
    noise.fill(level);
    signal.noiseUpdate(noise.data(), tracker, true, false);
  }
};

ChartOptions manual(std::uint32_t noiseRejection = 0) {
  ChartOptions options;
  options.autoSensitivity = 0;
  options.noiseRejection = noiseRejection;
  return options;
}

TEST(SignalConditioner, SensitivitySetsChartLine) {
  // Per tick: ChartLine = (100 - sensitivity) x 198 / 100 + 3.
  const std::pair<int, int> cases[] = {{100, 3}, {0, 201}, {50, 102}, {75, 52}};
  for (auto [sensitivity, chartLine] : cases) {
    Channel channel(manual());
    channel.signal.setSavedSensitivity(static_cast<std::uint16_t>(sensitivity), 0);
    channel.tick();
    EXPECT_EQ(channel.signal.chartLine(), chartLine) << sensitivity;
    EXPECT_EQ(channel.signal.sensitivityPercent(), sensitivity);
  }
}

TEST(SignalConditioner, AdjustingSensitivityClampsAndSetsChartLine) {
  struct Case {
    const char* name;
    bool automatic;
    std::int16_t autoPercent;
    std::uint16_t saved;
    int delta;
    int expected;
    bool clamped;
    int chartLine;
  };
  // The adjust operation spreads 197 steps: sensitivity 0 gives ChartLine 200.
  const Case cases[] = {
      {"down to 0", false, 0, 50, -50, 0, false, 200},
      {"below 0", false, 0, 10, -30, 0, true, 200},
      {"up to 100", false, 0, 90, 10, 100, false, 3},
      {"above 100", false, 0, 95, 20, 100, true, 3},
      {"in the middle", false, 0, 40, 2, 42, false, 117},
      {"automatic floor", true, 40, 50, -20, 40, true, 121},
      {"automatic above the floor", true, 40, 50, -5, 45, false, 111},
  };
  for (const Case& c : cases) {
    ChartOptions options;
    options.autoSensitivity = c.automatic ? 1 : 0;
    SignalConditioner signal;
    signal.setChartOptions(options);
    signal.setSavedSensitivity(c.saved, 0);
    signal.state().autoSensitivityPercent = c.autoPercent;
    signal.state().RS = 50;
    EXPECT_EQ(signal.adjustSensitivity(c.delta), c.clamped) << c.name;
    EXPECT_EQ(signal.savedSensitivity(), c.expected) << c.name;
    EXPECT_EQ(signal.sensitivityPercent(), c.expected) << c.name;
    EXPECT_EQ(signal.chartLine(), c.chartLine) << c.name;
  }
}

// The tick's noise update rewrites the sensitivity figures inside its interrupt bracket. A step of
// the user's sensitivity reads and writes the same figures: while the tick is inside, the step
// waits whole, so neither loses the other's write. Run in a process of its own, whose kernel lock
// is switched on.
TEST(SignalConditioner, ASensitivityStepWaitsWhileTheTickIsInsideItsBracket) {
  const test::ChildOutcome outcome = test::runInChildProcess([](std::string& output) {
    kernelLock().enable();
    Channel channel(manual());
    channel.signal.setSavedSensitivity(50, 0);
    std::atomic<bool> done{false};
    kernelLock().enter();
    std::thread task([&] {
      channel.signal.adjustSensitivity(5);
      done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int seenByTheTick = channel.signal.savedSensitivity();
    const bool doneMeanwhile = done.load();
    kernelLock().leave();
    task.join();
    output = "inside the bracket: " + std::to_string(seenByTheTick) + ", step done " +
             std::to_string(doneMeanwhile) + "; after it: " + std::to_string(channel.signal.savedSensitivity());
  });
  ASSERT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.output, "inside the bracket: 50, step done 0; after it: 55");
}

TEST(SignalConditioner, AutomaticSensitivityFollowsTheNoiseAndKeepsTheUserBias) {
  Channel channel;  // automatic
  // Quiet water: RS settles at (3 - a) x 100 / 198 + 100 = 101 with no noise (a = 0); the
  // sensitivity is RS + SB, at most 100.
  for (int i = 0; i < 30; ++i) channel.tick(0);
  EXPECT_EQ(channel.signal.state().RS, 101);
  EXPECT_EQ(channel.signal.sensitivityPercent(), 100);
  EXPECT_EQ(channel.signal.chartLine(), 3);
  // A noisy receiver lowers RS and raises ChartLine.
  for (int i = 0; i < 30; ++i) channel.tick(60);
  EXPECT_LT(channel.signal.state().RS, 100);
  EXPECT_GT(channel.signal.chartLine(), 3);
  const int noisyLine = channel.signal.chartLine();
  // The user's adjustment is kept as a bias on top of the automatic value.
  channel.signal.adjustSensitivity(-10);
  channel.tick(60);
  EXPECT_GT(channel.signal.chartLine(), noisyLine);
}

TEST(SignalConditioner, NoiseRejectionZeroForcesNoiseCountAndNoiseDiscToZero) {
  Channel channel(manual(1));
  channel.signal.setSavedSensitivity(50, 0);
  // Noise far above the working threshold raises NoiseCount by 9 a tick.
  for (int i = 0; i < 40; ++i) channel.tick(250);
  EXPECT_GT(channel.tracker.regime().NoiseCount, 146);
  EXPECT_GE(channel.signal.state().NoiseDisc, 2);
  // So many samples above DigLine - 15 set the discrimination to its highest class; without the
  // automatic chart features it follows NoiseDisc.
  EXPECT_EQ(channel.signal.state().ChartDisc, 5);
  channel.signal.setAutomaticChartFeatures(false);
  channel.tick(250);
  EXPECT_EQ(channel.signal.state().ChartDisc, channel.signal.state().NoiseDisc);
  ChartOptions off = manual(0);
  channel.signal.setChartOptions(off);
  channel.tick(250);
  EXPECT_EQ(channel.tracker.regime().NoiseCount, 0);
  EXPECT_EQ(channel.signal.state().NoiseDisc, 0);
}

TEST(SignalConditioner, NoiseClassesFromNoiseCount) {
  // NoiseCount rises by at most 9 a tick (10 above the threshold, less one); halved above 190.
  Channel channel(manual(1));
  channel.signal.setSavedSensitivity(50, 0);
  int previous = 0;
  for (int i = 0; i < 80; ++i) {
    channel.tick(250);
    const int count = channel.tracker.regime().NoiseCount;
    EXPECT_LE(count - previous, 9);
    const int disc = channel.signal.state().NoiseDisc;
    const int expected = count > 320 ? 5 : count > 288 ? 4 : count > 219 ? 3 : count > 146 ? 2 : count > 1 ? 1 : 0;
    EXPECT_EQ(disc, expected) << count;
    previous = count;
  }
  EXPECT_LE(previous, 381);
  EXPECT_GT(previous, 300);
}

TEST(SignalConditioner, ChartDiscOverrideAndFreeze) {
  Channel channel(manual(1));
  channel.signal.setDebug(false, true, 3);
  channel.tick(0);
  EXPECT_EQ(channel.signal.state().ChartDisc, 3) << "overridden whatever the noise";
  channel.signal.setDebug(true, false, 0);
  channel.signal.state().ChartDisc = 4;
  channel.tick(0);
  EXPECT_EQ(channel.signal.state().ChartDisc, 4) << "frozen";
}

TEST(SignalConditioner, SonarOffOrDemoNoise) {
  Channel channel;
  channel.noise.fill(77);
  channel.signal.state().ChartLine = 90;
  channel.signal.noiseUpdate(channel.noise.data(), channel.tracker, false, false);
  EXPECT_EQ(channel.noise[10], 77) << "no noise is measured while the sonar is off";
  EXPECT_EQ(channel.signal.chartLine(), 90) << "nor is the sensitivity worked out";
  EXPECT_EQ(channel.signal.maxNoiseValue(), 0);
  channel.signal.noiseUpdate(channel.noise.data(), channel.tracker, true, true);
  EXPECT_EQ(channel.noise[10], 0) << "demo mode has no receiver noise";
  EXPECT_EQ(channel.signal.maxNoiseValue(), 0);
  EXPECT_EQ(channel.signal.noiseMean(), 0);
}

TEST(SignalConditioner, WithTheSonarOffTheSavedFiguresFollowTheSensitivityInUseAndTheOverrideHolds) {
  // The sensitivity in use stays at 70 and RS at 40 from the last tick with the sonar on; the
  // saved percent is 20 and SB 5, as an adjustment or a reload may have left them.
  struct Case {
    const char* name;
    std::uint32_t autoSensitivity;
    bool overrideChartDisc;
    std::uint16_t savedPercent;
    std::int16_t bias;
    std::int32_t chartDisc;
  };
  const Case cases[] = {
      {"automatic: the saved percent takes the sensitivity in use", 1, false, 70, 5, 1},
      {"manual: SB is the sensitivity in use less RS", 0, false, 20, 30, 1},
      {"the ChartDisc override", 0, true, 20, 30, 4},
  };
  for (const Case& c : cases) {
    ChartOptions options;
    options.autoSensitivity = c.autoSensitivity;
    Channel channel(options);
    channel.signal.setSavedSensitivity(20, 5);
    channel.signal.setDebug(false, c.overrideChartDisc, 4);
    channel.signal.state().sensitivityPercent = 70;
    channel.signal.state().RS = 40;
    channel.signal.state().ChartDisc = 1;
    channel.signal.noiseUpdate(channel.noise.data(), channel.tracker, false, false);
    EXPECT_EQ(channel.signal.savedSensitivity(), c.savedPercent) << c.name;
    EXPECT_EQ(channel.signal.sensitivityBias(), c.bias) << c.name;
    EXPECT_EQ(channel.signal.state().ChartDisc, c.chartDisc) << c.name;
    EXPECT_EQ(channel.signal.sensitivityPercent(), 70) << c.name;
  }
}

TEST(SignalConditioner, DemoSensitivityFromTheTrackerThreshold) {
  Channel channel;
  // The tracker starts with DigLine 150: (3 - 150) x 100 / 197 + 100 = 26.
  channel.signal.state().sensitivityPercent = 80;
  channel.signal.demoSensitivity(channel.tracker);
  EXPECT_EQ(channel.signal.state().autoSensitivityPercent, 26);
  EXPECT_EQ(channel.signal.chartLine(), 3 + 20 * 197 / 100);
  // A threshold above 200 gives 0, not a negative floor: the sensitivity stops at 0.
  channel.tracker.regime().DigLine = 230;
  channel.signal.demoSensitivity(channel.tracker);
  EXPECT_EQ(channel.signal.state().autoSensitivityPercent, 0);
  EXPECT_TRUE(channel.signal.adjustSensitivity(-150));
  EXPECT_EQ(channel.signal.sensitivityPercent(), 0);
  EXPECT_EQ(channel.signal.chartLine(), 200);
}

TEST(SignalConditioner, ColumnOptionsRebuildThePaletteAndForceSurfaceClarityForFishDepths) {
  SignalConditioner signal;
  ChartOptions options;
  options.tintmark = 50;
  options.surfaceClarity = 1;
  signal.setChartOptions(options);
  signal.setPaletteNumber(6);
  signal.applyColumnOptions();
  EXPECT_EQ(signal.palette().scale(), 20);
  EXPECT_EQ(signal.palette().number(), 6);
  EXPECT_EQ(signal.pingHistory().surfaceClarityLevel(), 1);
  signal.setFishDepths(true);
  signal.applyColumnOptions();
  EXPECT_EQ(signal.pingHistory().surfaceClarityLevel(), 3);
}

TEST(SignalConditioner, ColouredPingKeepsTheBrightCount) {
  Channel channel(manual());
  channel.signal.setSavedSensitivity(50, 0);
  channel.tick();
  std::array<std::uint8_t, kRawPingSamples> ping{};
  for (int row = 500; row < 700; ++row) ping[static_cast<std::size_t>(row)] = 255;
  channel.signal.colourPing(ping.data(), 0, kRawPingSamples, 10, 900, false, kRawPingSamples, false);
  EXPECT_EQ(channel.signal.state().brightCount, 200);
  EXPECT_EQ(ping[600], 252);
}

}  // namespace
}  // namespace r50

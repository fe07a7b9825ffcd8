#include "sonar/FishTracker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "sonar/FishSymbols.h"

namespace r50 {
namespace {

constexpr int kLength = 1280;
constexpr std::int32_t kChartLine = 20;
constexpr float kPerSample = 0.05f;

// Drives a tracker ping by ping over the water rows 10..1000, with ChartLine 20.
struct Water {
  FishTracker tracker;
  std::uint32_t time = 0;
  int firstRow = 10;
  int endRow = 1000;

  Water() {
    tracker.configure(kPerSample, 0.0f, 0.0f, false);
    ping({});  // settles the threshold at ChartLine
  }

  // One ping with single-row or longer echoes {row, value}.
  void ping(std::vector<std::pair<int, std::uint8_t>> echoes, int rows = 1, bool identify = true) {
    std::vector<std::uint8_t> column(kLength, 5);
    for (auto [row, value] : echoes) {
      for (int k = 0; k < rows; ++k) column[static_cast<std::size_t>(row + k)] = value;
    }
    tracker.detect(column.data(), kLength, kChartLine, firstRow, endRow, ++time, identify);
  }
};

TEST(FishTracker, StrengthAndPingsDecideWhatIsAFish) {
  // One sample per ping; the threshold is ChartLine on the first ping and ChartLine + 1 while the
  // echo is followed, so values 180 then 181 give 160 a ping.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> values;
    bool identify;
    int fish;
  };
  const Case cases[] = {
      {"5 pings of strength 800", {180, 181, 181, 181, 181}, true, 1},
      {"5 pings of strength 700", {160, 161, 161, 161, 161}, true, 0},
      {"4 strong pings", {255, 255, 255, 255}, true, 0},
      {"a single ping, however strong", {255}, true, 0},
      {"fish identification off", {255, 255, 255, 255, 255, 255}, false, 0},
  };
  for (const Case& c : cases) {
    Water water;
    for (std::uint8_t value : c.values) water.ping({{300, value}}, 1, c.identify);
    EXPECT_EQ(water.tracker.fishCount(), 0) << c.name << ": nothing before the echo ends";
    water.ping({}, 1, c.identify);
    EXPECT_EQ(water.tracker.fishCount(), c.fish) << c.name;
    EXPECT_EQ(water.tracker.targetCount(), 0) << c.name;
  }
  // A single-ping echo over many rows is no fish either.
  Water water;
  water.ping({{100, 255}}, 400);
  water.ping({});
  EXPECT_EQ(water.tracker.fishCount(), 0);
}

TEST(FishTracker, RecordsTheShallowestRowTheEndingTimeAndTheSizeClass) {
  struct Case {
    std::uint8_t value;
    int rows;
    std::uint32_t sizeClass;
  };
  // Strength is about 5 x rows x (value - threshold).
  const Case cases[] = {{182, 1, 0}, {170, 6, 1}, {250, 10, 2}, {250, 20, 3}};
  for (const Case& c : cases) {
    Water water;
    // An arch: the echo rises from row 310 to 300 and sinks again.
    for (int row : {310, 305, 300, 304, 309}) water.ping({{row, c.value}}, c.rows);
    water.ping({});
    ASSERT_EQ(water.tracker.fishCount(), 1) << int{c.value} << " x " << c.rows;
    const FishTracker::Fish& fish = water.tracker.fish(water.tracker.head());
    EXPECT_EQ(fish.sizeClass, c.sizeClass) << int{c.value} << " x " << c.rows;
    EXPECT_FLOAT_EQ(fish.depth, 300 * kPerSample);
    EXPECT_EQ(fish.timeStamp, water.time);
    EXPECT_FALSE(fish.drawn);
  }
}

TEST(FishTracker, AWideEchoFollowedForHoursStaysTheLargestFish) {
  // 900 rows of 255 over a threshold of 21 add 210,600 a ping: the strength sum reaches its
  // largest value after about 10,200 pings and the ping count after 32,767; both stay there.
  Water water;
  for (int i = 0; i < 33000; ++i) water.ping({{50, 255}}, 900);
  ASSERT_EQ(water.tracker.targetCount(), 1);
  EXPECT_EQ(water.tracker.target(0).strength, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(water.tracker.target(0).pings, std::numeric_limits<std::int16_t>::max());
  water.ping({});
  ASSERT_EQ(water.tracker.fishCount(), 1) << "a sum that wrapped negative would lose the fish";
  EXPECT_EQ(water.tracker.fish(water.tracker.head()).sizeClass, 3u);
}

TEST(FishTracker, AnEchoTouchingTheSurfaceOrBottomRowIsDroppedAtOnce) {
  for (bool atBottom : {false, true}) {
    Water water;
    const int near = atBottom ? water.endRow - 8 : water.firstRow + 2;
    const int touching = atBottom ? water.endRow - 3 : water.firstRow;
    for (int i = 0; i < 3; ++i) water.ping({{near, 255}}, 3);
    ASSERT_EQ(water.tracker.targetCount(), 1);
    ASSERT_EQ(water.tracker.target(0).pings, 3);
    water.ping({{touching, 255}}, 3);
    EXPECT_TRUE(water.tracker.targetCount() == 0 || water.tracker.target(0).pings == 1)
        << "the followed echo is gone: " << (atBottom ? "bottom" : "surface");
    // Even if the echo leaves the edge and stays for three more pings, its history is lost:
    // 1 + 3 pings are too few for a fish, where 3 + 1 + 3 would have been enough.
    for (int i = 0; i < 3; ++i) water.ping({{near, 255}}, 3);
    water.ping({});
    EXPECT_EQ(water.tracker.fishCount(), 0) << (atBottom ? "bottom" : "surface");
  }
}

TEST(FishTracker, FollowsAtMost30Echoes) {
  Water water;
  std::vector<std::pair<int, std::uint8_t>> echoes;
  for (int i = 0; i < 31; ++i) echoes.emplace_back(20 + 30 * i, 255);
  water.ping(echoes, 2);
  ASSERT_EQ(water.tracker.targetCount(), 30);
  for (int i = 0; i < 30; ++i) EXPECT_NE(water.tracker.target(i).firstRow, 20 + 30 * 30) << "the 31st is not followed";
  // The threshold rises with the number followed.
  EXPECT_EQ(water.tracker.threshold(), kChartLine + 30);
  // All 30 become fish when they end after 5 pings.
  for (int i = 0; i < 4; ++i) water.ping(echoes, 2);
  water.ping({});
  EXPECT_EQ(water.tracker.fishCount(), 30);
}

TEST(FishTracker, TheRingKeepsThe299NewestFish) {
  Water water;
  std::vector<std::pair<int, std::uint8_t>> echoes;
  for (int i = 0; i < 30; ++i) echoes.emplace_back(20 + 30 * i, 255);
  std::vector<std::uint32_t> stamps;
  for (int round = 0; round < 11; ++round) {
    for (int i = 0; i < 5; ++i) water.ping(echoes, 2);
    water.ping({});
    stamps.push_back(water.time);
  }
  // 330 fish were recorded; the ring holds the newest 299.
  EXPECT_EQ(water.tracker.fishCount(), 299);
  EXPECT_EQ(water.tracker.fish(water.tracker.head()).timeStamp, stamps.back());
  int count = 0;
  std::uint32_t previous = 0;
  water.tracker.forEachFishFrom(0, [&](const FishTracker::Fish& fish) {
    EXPECT_GE(fish.timeStamp, previous);
    previous = fish.timeStamp;
    ++count;
  });
  EXPECT_EQ(count, 299);
  // 31 of the oldest round's 30 fish and one of the second's are gone: the oldest left is from round 1.
  EXPECT_EQ(water.tracker.fish(water.tracker.firstFishFrom(0)).timeStamp, stamps[1]);
}

TEST(FishTracker, FindsTheFirstFishFromATimeStamp) {
  Water water;
  std::vector<std::uint32_t> stamps;
  for (int fish = 0; fish < 4; ++fish) {
    for (int i = 0; i < 5; ++i) water.ping({{300, 255}});
    water.ping({});
    stamps.push_back(water.time);
  }
  ASSERT_EQ(water.tracker.fishCount(), 4);
  const std::pair<std::uint32_t, int> cases[] = {
      {0, 0}, {stamps[0], 0}, {stamps[0] + 1, 1}, {stamps[2], 2}, {stamps[3], 3}, {stamps[3] + 1, -1}};
  for (auto [stamp, index] : cases) {
    const int slot = water.tracker.firstFishFrom(stamp);
    if (index < 0) {
      EXPECT_EQ(slot, -1) << stamp;
    } else {
      ASSERT_GE(slot, 0) << stamp;
      EXPECT_EQ(water.tracker.fish(slot).timeStamp, stamps[static_cast<std::size_t>(index)]) << stamp;
    }
  }
  water.tracker.discardAll();
  EXPECT_EQ(water.tracker.fishCount(), 0);
  EXPECT_EQ(water.tracker.firstFishFrom(0), -1);
}

TEST(FishTracker, ConfigureKeepsFishAtTheirTrueDepthAndDropsTargets) {
  Water water;
  for (int i = 0; i < 5; ++i) water.ping({{300, 255}});
  water.ping({});
  water.ping({{500, 255}});
  ASSERT_EQ(water.tracker.targetCount(), 1);
  ASSERT_EQ(water.tracker.fishCount(), 1);
  // The range top moves from 0 to 5 feet: the fish, 15 feet down, is now 10 feet below the top.
  water.tracker.configure(kPerSample, 5.0f, 1.5f, true);
  EXPECT_FLOAT_EQ(water.tracker.fish(water.tracker.head()).depth, 10.0f);
  EXPECT_EQ(water.tracker.targetCount(), 0);
  EXPECT_EQ(water.tracker.threshold(), 250);
  EXPECT_TRUE(water.tracker.showDepths());
  EXPECT_FLOAT_EQ(water.tracker.depthOffset(), 1.5f);
}

TEST(FishSymbols, SixSizesWithTheirAlarmSounds) {
  const int sizes[6][3] = {{8, 5, 3}, {11, 7, 3}, {15, 9, 4}, {21, 13, 5}, {29, 17, 6}, {35, 21, 6}};
  for (int i = 0; i < kFishSymbolCount; ++i) {
    const FishSymbol& symbol = fishSymbol(i);
    EXPECT_EQ(symbol.width, sizes[i][0]);
    EXPECT_EQ(symbol.height, sizes[i][1]);
    EXPECT_EQ(symbol.alarmSound, sizes[i][2]);
    // A fish facing left: outline at the nose (left end of the middle row), fill behind it, and a
    // tail on the right.
    const int middle = symbol.height / 2;
    EXPECT_EQ(symbol.at(0, middle), FishSymbol::kOutline) << i;
    EXPECT_EQ(symbol.at(1, middle), FishSymbol::kFill) << i;
    EXPECT_EQ(symbol.at(0, 0), FishSymbol::kTransparent) << i;
    int tailPixels = 0;
    for (int y = 0; y < symbol.height; ++y) tailPixels += symbol.at(symbol.width - 1, y) != FishSymbol::kTransparent;
    EXPECT_GE(tailPixels, 2) << i;
    for (int y = 0; y < symbol.height; ++y) {
      for (int x = 0; x < symbol.width; ++x) {
        const std::uint8_t p = symbol.at(x, y);
        ASSERT_TRUE(p == FishSymbol::kFill || p == FishSymbol::kOutline || p == FishSymbol::kTransparent);
      }
    }
  }
  // The smallest, row 1: T O F F O O F O.
  const std::uint8_t row1[8] = {255, 15, 0, 0, 15, 15, 0, 15};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(fishSymbol(0).at(x, 1), row1[x]);
  EXPECT_EQ(&fishSymbol(9), &fishSymbol(5)) << "indexes beyond the largest take the largest";
}

}  // namespace
}  // namespace r50

#include "sonar/DemoSonarSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/Random.h"
#include "sonar/SonarBuffers.h"

namespace r50 {
namespace {

// A started source with a generator of its own, so each test sees the sequence from its start.
struct StartedSource {
  Random random;
  DemoSonarSource source{random};
  StartedSource() { source.start(true, -1); }

  const std::uint8_t* paint(int column) {
    source.paintColumn(column);
    return source.workColumn();
  }
};

int maxOver(const std::uint8_t* column, int from, int to) {
  return *std::max_element(column + from, column + to + 1);
}
int countAbove(const std::uint8_t* column, int from, int to, int level) {
  return static_cast<int>(std::count_if(column + from, column + to + 1, [&](std::uint8_t v) { return v > level; }));
}

TEST(DemoSonarSource, ThePictureRepeatsExactlyForTheSameRandomSequence) {
  StartedSource a;
  StartedSource b;
  DemoSonarSource::DemoPing pa;
  DemoSonarSource::DemoPing pb;
  for (int ping = 0; ping < 600; ++ping) {
    ASSERT_TRUE(a.source.nextPing(pa));
    ASSERT_TRUE(b.source.nextPing(pb));
    ASSERT_EQ(pa.column, pb.column);
    ASSERT_EQ(pa.depth, pb.depth);
    ASSERT_TRUE(std::equal(a.source.workColumn(), a.source.workColumn() + DemoSonarSource::kSamples,
                           b.source.workColumn()))
        << "ping " << ping;
  }
}

TEST(DemoSonarSource, ColumnsAdvanceBeforeEachPingAndWrapAfter584) {
  StartedSource s;
  DemoSonarSource::DemoPing ping;
  ASSERT_TRUE(s.source.nextPing(ping));
  EXPECT_EQ(ping.column, 1);
  for (int i = 2; i <= 584; ++i) s.source.nextPing(ping);
  EXPECT_EQ(ping.column, 584);
  s.source.nextPing(ping);
  EXPECT_EQ(ping.column, 0);  // the 585th ping
  s.source.nextPing(ping);
  EXPECT_EQ(ping.column, 1);
}

TEST(DemoSonarSource, NoPingBeforeStart) {
  Random random;
  DemoSonarSource source(random);
  DemoSonarSource::DemoPing ping;
  EXPECT_FALSE(source.nextPing(ping));
  EXPECT_EQ(source.columnIndex(), 0);
}

TEST(DemoSonarSource, BottomProfileDepthAndTemperature) {
  StartedSource s;
  struct Row {
    int column;
    int samples;
  };
  // Over columns 0..199 the bottom descends from sample 225 (15 feet) to about 825 (55 feet);
  // the segments do not join smoothly.
  const Row rows[] = {{0, 225}, {100, 522}, {199, 825}, {200, 825}, {250, 805},
                      {300, 775}, {355, 578}, {410, 529}, {450, 536}, {584, 225}};
  for (const Row& row : rows) {
    EXPECT_EQ(s.source.profileSamples(row.column), row.samples) << "column " << row.column;
  }
  EXPECT_EQ(s.source.profileSamples(0), 225);
  EXPECT_FLOAT_EQ(s.source.profileDepth(0), 15.0f);
  // A ping reports its column's depth in feet, 64 feet per 960 samples.
  DemoSonarSource::DemoPing ping;
  s.source.nextPing(ping);
  EXPECT_NEAR(ping.depth, s.source.profileSamples(1) * 64.0f / 960.0f, 1e-4);
  // The water temperature swings 0.1 degree around 10.
  EXPECT_FLOAT_EQ(DemoSonarSource::temperatureOf(0), 10.0f);
  EXPECT_NEAR(DemoSonarSource::temperatureOf(180), 10.1f, 1e-4);  // sin 90 degrees
  EXPECT_NEAR(DemoSonarSource::temperatureOf(540), 9.9f, 1e-4);   // sin 270 degrees
}

TEST(DemoSonarSource, BottomEchoStartsAtTheProfile) {
  StartedSource s;
  for (int column = 0; column < DemoSonarSource::kColumns; column += 13) {
    const int d = s.source.profileSamples(column);
    const std::uint8_t* w = s.paint(column);
    EXPECT_GT(w[d], 120) << "column " << column;
    EXPECT_EQ(w[d - 1] > 120, false) << "column " << column;
    // The echo stays strong over its first 20 samples.
    EXPECT_EQ(countAbove(w, d + 1, std::min(d + 20, 959), 120), std::min(d + 20, 959) - d) << "column " << column;
  }
}

TEST(DemoSonarSource, SecondEchoAtTwiceTheDepthOnlyWhileItFitsTheColumn) {
  StartedSource s;
  // Column 0: bottom at 225, second echo from 450.
  const std::uint8_t* w = s.paint(0);
  EXPECT_GT(maxOver(w, 450, 470), 60);
  // Before the second echo, the bottom's tail has faded below it.
  EXPECT_LT(maxOver(w, 440, 449), maxOver(w, 450, 470));
  // Column 150: bottom at 734, so 2d is beyond the column: nothing is painted as a second echo,
  // and the water between the thermocline's end and the bottom is clear.
  ASSERT_GT(s.source.profileSamples(150), 479);
  w = s.paint(150);
  EXPECT_EQ(maxOver(w, 701, s.source.profileSamples(150) - 1), 0);
}

TEST(DemoSonarSource, SurfaceClutterFadesWithDepth) {
  StartedSource s;
  for (int column : {0, 300, 500}) {
    const std::uint8_t* w = s.paint(column);
    EXPECT_GT(maxOver(w, 0, 10), 150) << column;
    EXPECT_LT(maxOver(w, 100, 126), 60) << column;
    EXPECT_EQ(maxOver(w, 127, 140), 0) << column;
  }
}

TEST(DemoSonarSource, ThermoclineBandIsStrongestInItsMiddle) {
  StartedSource s;
  // Column 150's bottom is far below the band, so samples 550..700 hold only the band.
  const std::uint8_t* w = s.paint(150);
  EXPECT_GT(countAbove(w, 600, 650, 0), 25);
  EXPECT_LE(maxOver(w, 550, 560), 11);  // |k| of 65..75 leaves at most 76 - 65 = 11 minus speckle
  EXPECT_LE(maxOver(w, 550, 700), 76);
  // Strongest in its middle.
  EXPECT_GT(maxOver(w, 615, 635), maxOver(w, 560, 580));
  EXPECT_GT(countAbove(w, 615, 635, 0), countAbove(w, 550, 570, 0));
}

TEST(DemoSonarSource, StructuresStandWhereThePictureHasThem) {
  StartedSource s;
  // Structure A: columns 246..312, from its top down to sample 410. At column 279 it has its full
  // energy (9600 / 64 = 150 at its top).
  const std::uint8_t* w = s.paint(279);
  const int topA = static_cast<int>(323.0 + 120.0 * std::sin(279 * 0.0625));
  EXPECT_GT(maxOver(w, topA, topA + 5), 90);
  EXPECT_GT(countAbove(w, topA, 410, 0), (410 - topA) / 2);
  EXPECT_EQ(maxOver(w, 411, 540), 0);
  w = s.paint(245);
  EXPECT_EQ(maxOver(w, 140, 410), 0) << "no structure A before column 246";

  // Structure B: columns 346..379, down to sample 673 - column.
  w = s.paint(364);
  const int topB = static_cast<int>(260.0 - 120.0 * std::sin(364 * 0.125));
  EXPECT_GT(countAbove(w, topB, 673 - 364, 0), (673 - 364 - topB) / 2);

  // Structure C: columns 371..432, down to sample 600, strongest at column 395.
  w = s.paint(420);
  const int topC = static_cast<int>(520.0 - 120.0 * std::sin(420 * 0.0625 + 1.5));
  EXPECT_GT(countAbove(w, topC, 600, 0), (600 - topC) / 2);
  EXPECT_GT(maxOver(w, topC, topC + 3), 100);
  w = s.paint(433);
  EXPECT_EQ(maxOver(w, 130, 500), 0) << "structure C ends at column 432";
}

TEST(DemoSonarSource, FishArchesRiseToTheirCentreAndFall) {
  StartedSource s;
  // The arch centred on column 200 (depth term 605, thickness 20, strength 180): at the centre it
  // is painted from sample 605 with the full strength, fading over 20 samples.
  const std::uint8_t* w = s.paint(200);
  EXPECT_EQ(w[605], 180);
  EXPECT_GT(w[610], 100);
  EXPECT_LT(w[624], 20);
  // Away from the centre the arch starts deeper and weaker.
  int previousStart = 605;
  int previousPeak = 180;
  for (int column = 203; column <= 209; column += 3) {
    w = s.paint(column);
    const int start = static_cast<int>(std::find_if(w + 590, w + 700, [](std::uint8_t v) { return v > 60; }) - w);
    EXPECT_GT(start, previousStart) << column;
    EXPECT_LT(w[start], previousPeak) << column;
    previousStart = start;
    previousPeak = w[start];
  }
  // Every arch of the table paints something in its centre column.
  for (const DemoSonarSource::FishArch& arch : DemoSonarSource::kFishArchTable) {
    w = s.paint(arch.centre);
    EXPECT_GT(maxOver(w, arch.depthTerm, std::min(arch.depthTerm + 5, 959)), 60) << "arch at " << arch.centre;
  }
}

TEST(DemoSonarSource, MappingIntoTheRawPing) {
  StartedSource s;
  s.paint(0);
  const std::uint8_t* w = s.source.workColumn();
  std::array<std::uint8_t, kRawPingSamples> raw{};

  // 0..64 feet: the whole work column stretched onto the raw ping.
  s.source.mapToRawPing(0.0f, 64.0f, raw.data());
  EXPECT_EQ(raw[0], w[0]);
  EXPECT_EQ(raw[1279], w[959]);
  EXPECT_EQ(*std::max_element(raw.begin(), raw.end()), *std::max_element(w, w + 960));

  // 0..200 feet: the work column fills raw samples 0..409 (64/200 of the ping), the rest is clear.
  raw.fill(0xEE);
  s.source.mapToRawPing(0.0f, 200.0f, raw.data());
  EXPECT_TRUE(std::all_of(raw.begin() + 410, raw.end(), [](std::uint8_t v) { return v == 0; }));
  EXPECT_EQ(*std::max_element(raw.begin(), raw.begin() + 410), *std::max_element(w, w + 960));
  EXPECT_GT(raw[225 * 410 / 960], 100) << "the bottom at 15 feet lands on raw sample 96";

  // 0..20 feet: only the top 20 feet (work samples 0..299); the bottom at 15 feet is at 960 of 1280.
  s.source.mapToRawPing(0.0f, 20.0f, raw.data());
  EXPECT_EQ(raw[0], w[0]);
  EXPECT_EQ(raw[1279], w[299]);
  EXPECT_EQ(raw[960], w[225]);

  // 10..74 feet: the work column from 10 feet onto the top of the ping, clear below 64 feet.
  s.source.mapToRawPing(10.0f, 74.0f, raw.data());
  EXPECT_EQ(raw[0], w[150]);
  EXPECT_TRUE(std::all_of(raw.begin() + 1081, raw.end(), [](std::uint8_t v) { return v == 0; }));

  // Ranges outside the work column, and empty or inverted ranges, give a clear ping.
  const std::pair<float, float> clear[] = {{64.0f, 100.0f}, {-20.0f, -1.0f}, {30.0f, 30.0f}, {40.0f, 10.0f}};
  for (auto [top, bottom] : clear) {
    raw.fill(0xEE);
    s.source.mapToRawPing(top, bottom, raw.data());
    EXPECT_TRUE(std::all_of(raw.begin(), raw.end(), [](std::uint8_t v) { return v == 0; })) << top << ".." << bottom;
  }
}

TEST(DemoSonarSource, AnyRangeMapsOnlyTheWorkColumnsDepths) {
  StartedSource s;
  s.paint(0);
  Random ranges;
  for (int i = 0; i < 2000; ++i) {
    const float top = static_cast<float>(ranges.next() % 3000) * 0.1f - 100.0f;
    const float bottom = top + static_cast<float>(ranges.next() % 3000) * 0.1f - 20.0f;
    std::vector<std::uint8_t> raw(kRawPingSamples, 0xEE);  // exactly the ping: overruns are caught
    s.source.mapToRawPing(top, bottom, raw.data());
    ASSERT_EQ(std::count(raw.begin(), raw.end(), 0xEE), 0) << top << ".." << bottom;
    if (!(bottom > top)) continue;
    // Samples deeper than 64 feet or above 0 feet are clear.
    const float perRaw = (bottom - top) / kRawPingSamples;
    for (int k = 0; k < kRawPingSamples; ++k) {
      const float depth = top + static_cast<float>(k) * perRaw;
      if (depth < -perRaw || depth > 64.0f + perRaw) {
        ASSERT_EQ(raw[static_cast<std::size_t>(k)], 0) << top << ".." << bottom << " sample " << k;
      }
    }
  }
}

TEST(DemoSonarSource, SwitchingDemoModeOffLeavesItOn) {
  Random random;
  DemoSonarSource source(random);
  source.markInactive();
  // The stored setting of a new unit: off, parameter -1. The emulator turns demo mode on at once.
  source.applySetting(false, -1);
  EXPECT_TRUE(source.isActive());
  EXPECT_TRUE(source.isGenerating());
  EXPECT_TRUE(source.isEnabled());
  // A later attempt to switch it off is ignored.
  source.applySetting(false, 7);
  EXPECT_TRUE(source.isActive());
  EXPECT_TRUE(source.isEnabled());
  EXPECT_EQ(source.storedParameter(), -1);
  // Switching it on with a parameter stores the parameter; off again restarts demo mode once more.
  source.applySetting(true, 3);
  EXPECT_TRUE(source.isActive());
  EXPECT_EQ(source.storedParameter(), 3);
  source.applySetting(false, 3);
  EXPECT_TRUE(source.isActive());
  EXPECT_TRUE(source.isEnabled());
  EXPECT_EQ(source.storedParameter(), -1);
  DemoSonarSource::DemoPing ping;
  EXPECT_TRUE(source.nextPing(ping));
}

}  // namespace
}  // namespace r50

#include "sonar/FilterHistory.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "sonar/SonarBuffers.h"

namespace r50 {
namespace {

TEST(FilterHistory, PingMinimumTakesTheWeakestOfTheLastPings) {
  // Four pings of one sample each: 50, 10, 80, 60. The fourth is filtered against 0..3 earlier ones.
  struct Case {
    int depth;
    std::uint8_t expected;
  };
  const Case cases[] = {{0, 60}, {1, 60}, {2, 10}, {3, 10}, {5, 10}};
  for (const Case& c : cases) {
    FilterHistory history;
    std::uint8_t result = 0;
    for (std::uint8_t value : {50, 10, 80, 60}) {
      std::uint8_t sample = value;
      history.pingMinimum(&sample, 1, c.depth);
      result = sample;
    }
    EXPECT_EQ(result, c.expected) << "depth " << c.depth;
  }
  // Depth 1: the third ping (80) becomes min(80, 10).
  FilterHistory history;
  std::uint8_t pings[3] = {50, 10, 80};
  for (std::uint8_t& p : pings) history.pingMinimum(&p, 1, 1);
  EXPECT_EQ(pings[2], 10);
  // The ring keeps the unfiltered inputs: 60 after 80 (stored as 80) gives 60.
  std::uint8_t next = 60;
  history.pingMinimum(&next, 1, 1);
  EXPECT_EQ(next, 60);
}

TEST(FilterHistory, ARestartEmptiesTheRing) {
  FilterHistory history;
  std::uint8_t a = 90;
  history.pingMinimum(&a, 1, 0);
  history.requestRestart();
  std::uint8_t b = 70;
  history.pingMinimum(&b, 1, 3);
  EXPECT_EQ(b, 0) << "the cleared slots hold zeros";
}

std::vector<std::uint8_t> flatPing(std::uint8_t value) {
  return std::vector<std::uint8_t>(kRawPingSamples, value);
}

TEST(FilterHistory, SurfaceClarityLevel3FromRow100ChangesRows0To159Only) {
  FilterHistory history;
  history.setSurfaceClarityLevel(3);
  history.requestRestart();
  std::vector<std::uint8_t> ping = flatPing(100);
  history.surfaceClarity(ping.data(), 100);
  // The averages were seeded from this ping (100 x 16 + 8); each row loses its average times a
  // gain falling from 2.0 at row 0 to nothing at row 160.
  EXPECT_EQ(ping[0], 0);
  EXPECT_EQ(ping[49], 0);  // gain still at least 1.0
  EXPECT_EQ(ping[80], 100 - 100);
  EXPECT_EQ(ping[120], 100 - 50);  // gain 0.5
  EXPECT_EQ(ping[159], 99);
  for (int row = 160; row < kRawPingSamples; ++row) ASSERT_EQ(ping[static_cast<std::size_t>(row)], 100) << row;
  for (int row = 1; row < 160; ++row) {
    ASSERT_GE(ping[static_cast<std::size_t>(row)], ping[static_cast<std::size_t>(row) - 1]) << row;
  }
}

TEST(FilterHistory, SurfaceClarityLevelsAndRows) {
  struct Case {
    int level;
    int surfaceRow;
    int lastChangedRow;  // -1: nothing changes; the last rows' gain may be too small to change 200
  };
  const Case cases[] = {{0, 100, -1}, {1, 100, 119}, {2, 0, 39}, {3, 1250, 1278}};
  for (const Case& c : cases) {
    FilterHistory history;
    history.setSurfaceClarityLevel(c.level);
    history.requestRestart();
    std::vector<std::uint8_t> ping = flatPing(200);
    history.surfaceClarity(ping.data(), c.surfaceRow);
    int last = -1;
    for (int row = 0; row < kRawPingSamples; ++row) {
      if (ping[static_cast<std::size_t>(row)] != 200) last = row;
    }
    EXPECT_EQ(last, c.lastChangedRow) << "level " << c.level << " surface " << c.surfaceRow;
  }
}

TEST(FilterHistory, SurfaceAveragesFollowEveryPing) {
  FilterHistory history;
  history.setSurfaceClarityLevel(0);
  history.requestRestart();
  std::vector<std::uint8_t> ping = flatPing(0);
  history.surfaceClarity(ping.data(), 10);
  EXPECT_EQ(history.surfaceAverage(500), 8);
  // Level 1 updates the averages of the rows it does not change as well.
  history.setSurfaceClarityLevel(1);
  ping = flatPing(160);
  history.surfaceClarity(ping.data(), 10);
  EXPECT_EQ(history.surfaceAverage(500), 8 + 160);
  EXPECT_EQ(ping[500], 160);
}

}  // namespace
}  // namespace r50

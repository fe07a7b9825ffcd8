#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/Numeric.h"
#include "foundation/Random.h"
#include "host/lcd/LcdPng.h"
#include "sonar/BottomTracker.h"
#include "sonar/ColumnResampler.h"
#include "sonar/DemoSonarSource.h"
#include "sonar/FishSymbols.h"
#include "sonar/FishTracker.h"
#include "sonar/SignalConditioner.h"
#include "sonar/SonarBuffers.h"

namespace r50 {
namespace {

// The demo picture through the signal chain in the engine's order, without the task: source,
// raw ping, depth column, bottom tracker, noise update, filters, fish, colouring.
struct DemoChain {
  Random random;
  DemoSonarSource source{random};
  SignalConditioner signal;
  BottomTracker tracker;
  FishTracker fish;
  float rangeTop = 0.0f;
  float rangeBottom = 60.0f * 1.1552347f;  // a displayed range of 60 feet
  std::array<std::uint8_t, kRawPingSamples> raw{};
  std::array<std::uint8_t, kDepthBins> bins{};
  std::array<std::uint8_t, kNoiseWindowSamples + 1> noise{};
  std::uint32_t processed = 0;
  bool identify = false;

  // What the last ping produced.
  DemoSonarSource::DemoPing ping;
  BottomTracker::Result bottom;
  int surfaceRow = 0;
  int bottomRow = 0;

  explicit DemoChain(bool fishSymbols) : identify(fishSymbols) {
    source.start(true, -1);
    signal.setFishDepths(false);
    signal.applyColumnOptions();
    fish.configure(depthPerRaw(), rangeTop, 0.0f, false);
  }
  float depthPerRaw() const { return (rangeBottom - rangeTop) * 0.00078125f; }

  // One processed ping; the coloured column is left in `raw`.
  void next() {
    signal.noiseUpdate(noise.data(), tracker, true, true);
    source.nextPing(ping);
    source.mapToRawPing(rangeTop, rangeBottom, raw.data());
    signal.demoSensitivity(tracker);
    signal.state().DigitalLL = rangeBottom;
    resampleColumn(raw.data(), kRawPingSamples, bins.data(), kDepthBins);
    bottom = tracker.track({raw.data(), depthPerRaw(), rangeTop, rangeBottom, 0, bins.data(), rangeBottom * 0.0005f,
                            signal.noiseMean(), signal.maxNoiseValue()});
    // In demo mode the source's depth is the bottom; the surface is at 6.8 feet.
    surfaceRow = roundNearest((6.8f - rangeTop) / depthPerRaw());
    bottomRow = roundNearest((std::min(ping.depth, rangeBottom) - rangeTop) / depthPerRaw());
    signal.updateHistory(raw.data());
    signal.surfaceClarity(raw.data(), surfaceRow);
    fish.detect(raw.data(), kRawPingSamples, signal.chartLine(), surfaceRow, bottomRow, processed, identify);
    signal.colourPing(raw.data(), 0, kRawPingSamples, surfaceRow, bottomRow, identify, kRawPingSamples, false);
    ++processed;
  }
};

TEST(DemoPicture, TheTrackerFollowsTheDemoBottom) {
  // Over more than one loop of the picture (585 columns), the accepted depth stays within a foot of the
  // profile, and the digital depth is the mean of the last 8 of them, so it lags a sloping bottom
  // by about 3.5 pings. Where structure C stands on the bottom (columns 371..432) the first echo in
  // the window can be its top: the accepted depth then lies between that top and the bottom.
  DemoChain chain(false);
  std::array<float, 8> recent{};
  int tracked = 0;
  float worstDepth = 0.0f;
  float worstDigital = 0.0f;
  for (int i = 0; i < 600; ++i) {
    chain.next();
    recent[static_cast<std::size_t>(i % 8)] = chain.ping.depth;
    if (!chain.tracker.isTracking()) {
      EXPECT_LT(i, 10) << "acquired at once and never lost";
      continue;
    }
    ++tracked;
    ASSERT_TRUE(chain.bottom.valid);
    const int column = chain.ping.column;
    const float accepted = chain.tracker.regime().LastValidDepth;
    if (370 < column && column < 433) {
      const float structureTop = static_cast<float>(520.0 - 120.0 * std::sin(column * 0.0625 + 1.5)) * 64.0f / 960.0f;
      EXPECT_GE(accepted, std::min(structureTop, chain.ping.depth) - 0.5f) << "column " << column;
      EXPECT_LE(accepted, chain.ping.depth + 0.5f) << "column " << column;
      continue;
    }
    worstDepth = std::max(worstDepth, std::fabs(accepted - chain.ping.depth));
    if (tracked > 8 && !(370 < column && column < 441)) {
      float mean = 0.0f;
      for (float depth : recent) mean += depth;
      worstDigital = std::max(worstDigital, std::fabs(chain.bottom.digitalDepth - mean / 8.0f));
    }
  }
  EXPECT_GT(tracked, 590);
  EXPECT_LE(worstDepth, 1.0f);
  EXPECT_LE(worstDigital, 0.5f);
}

// The chart as the unit shows it: `pings` demo columns, newest on the right, each coloured ping
// shrunk (peak-preserving) to the chart height and shown through the LCD: chart colours through
// the palette's gray levels (16 levels), colours 0..15 as the LCD's own grays.
struct ChartPicture {
  static constexpr int kHeight = 304;
  int width;
  std::vector<std::uint8_t> colours;  // colour index per pixel
  std::vector<std::uint8_t> gray;     // 8-bit gray per pixel

  ChartPicture(DemoChain& chain, int pings) : width(pings), colours(static_cast<std::size_t>(pings * kHeight)) {
    std::array<std::uint8_t, kHeight> column{};
    for (int x = 0; x < pings; ++x) {
      chain.next();
      resampleColumn(chain.raw.data(), kRawPingSamples, column.data(), kHeight);
      for (int y = 0; y < kHeight; ++y) colours[static_cast<std::size_t>(y * width + x)] = column[static_cast<std::size_t>(y)];
    }
    if (chain.identify) drawFish(chain);
    const ColumnPalette& palette = chain.signal.palette();
    for (std::uint8_t index : colours) {
      int level = index < 16 ? index : 0;
      if (index >= ColumnPalette::kFirstEntry && index < ColumnPalette::kFirstEntry + ColumnPalette::kEntries) {
        level = palette.grayLevel(index - ColumnPalette::kFirstEntry) / 16;
      }
      gray.push_back(static_cast<std::uint8_t>(17 * level));
    }
  }

  // Each fish's symbol ends at the column where it was recorded, at its depth.
  void drawFish(DemoChain& chain) {
    const float depthPerRow = (chain.rangeBottom - chain.rangeTop) / kHeight;
    chain.fish.forEachFishFrom(0, [&](FishTracker::Fish& fish) {
      const FishSymbol& symbol = fishSymbol(static_cast<int>(fish.sizeClass));
      const int left = static_cast<int>(fish.timeStamp) - symbol.width;
      const int top = roundNearest(fish.depth / depthPerRow);
      for (int y = 0; y < symbol.height; ++y) {
        for (int x = 0; x < symbol.width; ++x) {
          const std::uint8_t p = symbol.at(x, y);
          const int px = left + x;
          const int py = top + y;
          if (p == FishSymbol::kTransparent || px < 0 || px >= width || py < 0 || py >= kHeight) continue;
          colours[static_cast<std::size_t>(py * width + px)] = p;
        }
      }
    });
  }

  std::uint8_t at(int x, int y) const { return colours[static_cast<std::size_t>(y * width + x)]; }
  bool write(const char* name) const {
    const std::string path = ::testing::TempDir() + name;
    std::printf("chart picture: %s\n", path.c_str());
    return lcd::writeFileBytes(path,
                               lcd::encodePng(width, kHeight, 8, gray.data(),
                                              static_cast<std::size_t>(width)),
                               nullptr);
  }
};

TEST(DemoPicture, ChartShowsBottomClutterThermoclineStructuresAndArches) {
  DemoChain chain(false);
  const ChartPicture picture(chain, 600);
  EXPECT_TRUE(picture.write("demo-chart.png"));
  // Column x of the picture shows demo column (x + 1) mod 585; rows are 69.3 / 304 feet apart.
  const float feetPerRow = chain.rangeBottom / ChartPicture::kHeight;
  const auto row = [&](float feet) { return roundNearest(feet / feetPerRow); };
  const auto echo = [&](int x, float feet) { return picture.at(x, row(feet)) >= ColumnPalette::kFirstEntry || picture.at(x, row(feet)) == 0; };
  const std::uint8_t water = chain.signal.palette().segment(1).background;
  // Surface clutter at the top of every column, clear water below it.
  for (int x = 0; x < 600; x += 50) EXPECT_TRUE(echo(x, 1.0f)) << x;
  // The bottom: column 0 at 15 feet (picture column 584 and 599 - 15 = 584).
  EXPECT_TRUE(echo(584, 15.5f));
  EXPECT_EQ(picture.at(584, row(12.0f)), water);
  // Its second echo at 30 feet.
  EXPECT_TRUE(echo(584, 30.5f));
  // The thermocline band around 41.7 feet (sample 625) at column 150.
  int band = 0;
  for (float feet = 40.0f; feet < 43.5f; feet += feetPerRow) band += echo(149, feet);
  EXPECT_GT(band, 4);
  // Structure A (column 279 from about 23 to 27 feet), B (column 364), C (column 395).
  EXPECT_TRUE(echo(278, 26.0f));
  EXPECT_TRUE(echo(363, 18.0f));
  EXPECT_TRUE(echo(394, 32.0f));
  // The fish arch centred on column 200 at 40.3 feet.
  EXPECT_TRUE(echo(199, 40.5f));
}

TEST(DemoPicture, FishSymbolsReplaceTheWaterColumn) {
  DemoChain chain(true);
  const ChartPicture picture(chain, 600);
  EXPECT_TRUE(picture.write("demo-chart-fish.png"));
  EXPECT_GT(chain.fish.fishCount(), 5);
  // Every fish lies between the surface and the bottom of the column that recorded it, and near
  // an arch, a structure or in the thermocline band.
  chain.fish.forEachFishFrom(0, [&](FishTracker::Fish& fish) {
    const int column = static_cast<int>((fish.timeStamp + 1) % DemoSonarSource::kColumns);
    EXPECT_GT(fish.depth, 6.8f);
    EXPECT_LT(fish.depth, chain.source.profileDepth(column));
    bool nearArch = false;
    for (const DemoSonarSource::FishArch& arch : DemoSonarSource::kFishArchTable) {
      nearArch |= std::abs(column - arch.centre) <= arch.after + 3 &&
                  std::fabs(fish.depth - arch.depthTerm * 64.0f / 960.0f) < 3.0f;
    }
    const bool onStructure = (245 < column && column < 313) || (345 < column && column < 380) ||
                             (370 < column && column < 445);
    // At full sensitivity (ChartLine 3) the thermocline's speckle also holds fish-like echoes.
    const bool inThermocline = 100 < column && column < 400 && fish.depth > 36.0f && fish.depth < 47.0f;
    EXPECT_TRUE(nearArch || onStructure || inThermocline) << "fish at column " << column << ", " << fish.depth << " feet";
  });
  // The water above the bottom is blanked: between the clutter and the bottom only fish symbols.
  const std::uint8_t water = chain.signal.palette().segment(1).background;
  int other = 0;
  for (int x = 0; x < picture.width; ++x) {
    for (int y = 40; y < 120; ++y) {
      const std::uint8_t c = picture.at(x, y);
      if (c != water && c != FishSymbol::kFill && c != FishSymbol::kOutline && y < roundNearest(chain.source.profileDepth(static_cast<int>((x + 1) % 585)) / (chain.rangeBottom / 304))) ++other;
    }
  }
  EXPECT_EQ(other, 0);
}

}  // namespace
}  // namespace r50

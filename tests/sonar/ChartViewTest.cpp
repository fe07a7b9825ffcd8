// Chart views: creation limits, the ring and its screen order, zoomed views magnifying their base
// view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/Canvas.h"
#include "graphics/GraphicsRegistry.h"
#include "tests/sonar/SonarEngineFixture.h"

namespace r50::test {
namespace {

using ChartViews = SonarEngineFixture;

TEST_F(ChartViews, CreationFailsWithoutRoomSizeOrBase) {
  struct Case {
    const char* name;
    std::int16_t width, height;
    bool isBase;
  };
  for (const Case c : {Case{"no width", 0, 50, true}, Case{"negative height", 10, -1, true},
                       Case{"taller than a ping", 10, 1281, true},
                       Case{"zoomed without a base view", 100, 50, false}}) {
    EXPECT_FALSE(engine().createView(c.width, c.height, 1, 0, 0, c.isBase)) << c.name;
  }
  SharedHandle<ChartView> base = engine().createView(100, 50, 0, 0, 0, true);
  ASSERT_TRUE(base);
  EXPECT_FALSE(engine().createView(100, 50, 1, 0, 1, false)) << "a base view of another channel";
  SharedHandle<ChartView> zoomed = engine().createView(100, 50, 1, 0, 0, false);
  ASSERT_TRUE(zoomed);
  EXPECT_EQ(zoomed->width(), 100 + ChartView::kZoomExtraColumns);
  EXPECT_EQ(zoomed->height(), 50 + ChartView::kZoomExtraRows);
  EXPECT_FLOAT_EQ(zoomed->depthPerRow(), base->depthPerRow() / 2);
  SharedHandle<ChartView> third = engine().createView(10, 10, 0, 0, 0, true);
  SharedHandle<ChartView> fourth = engine().createView(10, 10, 0, 0, 0, true);
  ASSERT_TRUE(third && fourth);
  EXPECT_FALSE(engine().createView(10, 10, 0, 0, 0, true)) << "a fifth view";
  // The engine drops a view when its last handle goes, which makes room again.
  fourth.reset();
  EXPECT_EQ(engine().viewCount(), 3);
  EXPECT_TRUE(engine().createView(10, 10, 0, 0, 0, true));
}

TEST_F(ChartViews, TheRingHoldsOneColumnPerProcessedPingNewestAtTheRight) {
  SharedHandle<ChartView> view = engine().createView(8, 40, 0, 0, 0, true);
  const std::uint8_t background = view->backgroundPixel();
  cycles(4);  // three processed pings
  EXPECT_EQ(view->paintedColumns(), 3);
  // Written left to right, as the screen shows them.
  EXPECT_EQ(view->ringColumn(0), 2);
  EXPECT_EQ(view->ringColumn(2), 0);
  EXPECT_EQ(view->writeColumn(), 3);
  std::vector<std::uint8_t> screen(8 * 40);
  engine().copyView(*view, screen.data(), 8);
  for (int y = 0; y < 40; ++y) {
    for (int age = 0; age < 8; ++age) {
      const std::uint8_t shown = screen[static_cast<std::size_t>(y * 8 + 7 - age)];
      EXPECT_EQ(shown, view->pixel(view->ringColumn(age), y)) << age << "," << y;
      if (age >= 3) {
        EXPECT_EQ(shown, background) << "unpainted column " << age;
      }
    }
  }
  // Around the ring: after as many pings as columns, the write column is back where it began.
  cycles(8);
  EXPECT_EQ(view->writeColumn(), 3);
  EXPECT_EQ(view->paintedColumns(), 8);
}

TEST_F(ChartViews, ZoomedViewsMagnifyTheirWindowOfTheBaseView) {
  SharedHandle<ChartView> base = engine().createView(60, 120, 0, 0, 0, true);
  cycles(20);
  // Made late, a zoomed view starts with what the base view already shows.
  // The top row counts zoomed rows.
  SharedHandle<ChartView> zoomed = engine().createView(40, 60, 2, 30, 0, false);
  ASSERT_TRUE(zoomed);
  ASSERT_EQ(zoomed->magnification(), 2);
  cycles(10);
  const auto expectMagnified = [&](int topRow) {
    for (int age = 0; age < 25; ++age) {
      for (int row = 0; row < zoomed->height(); ++row) {
        const int source = (topRow + row) / 4;
        const std::uint8_t expected = source < base->height() ? base->pixel(base->ringColumn(age), source)
                                                             : zoomed->backgroundPixel();
        ASSERT_EQ(zoomed->pixel(zoomed->ringColumn(age), row), expected) << "age " << age << " row " << row;
      }
    }
  };
  expectMagnified(30);
  engine().moveView(*zoomed, 70);
  expectMagnified(70);
  // The window stays inside the base view: 120 base rows are 480 zoomed rows, 60 of them shown.
  engine().moveView(*zoomed, 1000);
  EXPECT_EQ(zoomed->topRow(), 480 - 60);
  expectMagnified(480 - 60);
  engine().moveView(*zoomed, -5);
  EXPECT_EQ(zoomed->topRow(), 0);
}

// Fish symbols drawn on a base view are not magnified into the zoomed views made from it later:
// they magnify the echoes alone.
TEST_F(ChartViews, ZoomedViewsMagnifyTheEchoesNotTheSymbols) {
  engine().setSonarOptions(SonarOptions{1, 0, 1, 0});
  SharedHandle<ChartView> base = engine().createView(200, 300, 0, 0, 0, true);
  cycles(400);
  int symbolPixels = 0;
  for (int column = 0; column < base->width(); ++column) {
    for (int row = 0; row < base->height(); ++row) {
      symbolPixels += base->pixel(column, row) != base->echoPixel(column, row) ? 1 : 0;
    }
  }
  ASSERT_GT(symbolPixels, 0) << "no fish drawn in 400 pings";
  engine().setSonarOptions(SonarOptions{1, 0, 0, 0});
  SharedHandle<ChartView> zoomed = engine().createView(200, 300, 1, 100, 0, false);
  ASSERT_TRUE(zoomed);
  for (int age = 0; age < zoomed->paintedColumns(); ++age) {
    for (int row = 0; row < zoomed->visibleHeight(); ++row) {
      ASSERT_EQ(zoomed->pixel(zoomed->ringColumn(age), row), base->echoPixel(base->ringColumn(age), (100 + row) / 2))
          << "age " << age << " row " << row;
    }
  }
}

// Each view colours its column at its own height, so the band along the top of the echoes is
// there in a base view half a chart high (every row covers more samples than the band is wide,
// which colouring the whole ping and shrinking its colours would lose) and, magnified, in a
// zoomed view of it. The palette: band colour 0, water 15 and a ramp of one middle gray, so that
// only the band shows in black.
TEST_F(ChartViews, EchoBandsSurviveInBaseAndZoomedViews) {
  std::vector<std::uint8_t> block(ColumnPalette::kBlockBytes, 128);
  block[0] = 6;  // band width
  block[1] = 0;
  block[4] = 0;   // band colour
  block[8] = 15;  // water
  ASSERT_TRUE(engine().setUserPalette(block.data(), block.size()));
  engine().setPalette(5);
  SharedHandle<ChartView> base = engine().createView(120, 152, 0, 0, 0, true);
  SharedHandle<ChartView> zoomed = engine().createView(120, 152, 2, 100, 0, false);
  ASSERT_TRUE(base && zoomed);
  cycles(150);
  const std::uint8_t water = graphicsRegistry().pixelOfIndex(15);
  const std::uint8_t band = graphicsRegistry().pixelOfIndex(0);
  ASSERT_NE(water, band);
  ASSERT_NE(graphicsRegistry().pixelOfIndex(ColumnPalette::kFirstEntry), band);
  for (const ChartView* view : {base.get(), zoomed.get()}) {
    const char* name = view->isBase() ? "base" : "zoomed";
    // The band is one row of the base view: four rows of the zoomed view.
    const int bandRows = 1 << view->magnification();
    int bands = 0;
    for (int age = 0; age < view->visibleWidth(); ++age) {
      const int column = view->ringColumn(age);
      for (int row = 1; row + bandRows <= view->visibleHeight(); ++row) {
        if (view->pixel(column, row) != band || view->pixel(column, row - 1) == band) continue;
        // A band starts where an echo rises out of the water.
        ++bands;
        ASSERT_EQ(view->pixel(column, row - 1), water) << name << " view, age " << age << ", row " << row;
        for (int r = row; r < row + bandRows; ++r) {
          ASSERT_EQ(view->pixel(column, r), band) << name << " view, age " << age << ", row " << r;
        }
      }
    }
    // Colouring the whole ping and shrinking its colours leaves none.
    EXPECT_GE(bands, 10) << name << " view";
  }
}

// Fish symbols in a zoomed view lie on their echoes: with the water column kept, the row a
// symbol is drawn at in the zoomed view is, magnified back, the base view's row of the fish, where
// its echo is.
TEST_F(ChartViews, FishInAZoomedViewLieOnTheirEchoes) {
  DebugOptions debug;
  debug.bytes[1] = 1;  // the water column is not blanked
  engine().setDebugOptions(debug);
  engine().setSonarOptions(SonarOptions{1, 0, 1, 0});
  SharedHandle<ChartView> base = engine().createView(200, 300, 0, 0, 0, true);
  SharedHandle<ChartView> zoomed = engine().createView(200, 300, 1, 60, 0, false);
  ASSERT_TRUE(base && zoomed);
  cycles(400);
  const std::uint8_t water = base->backgroundPixel();
  const std::uint8_t fill = graphicsRegistry().pixelOfIndex(FishSymbol::kFill);
  int checked = 0;
  engine().fishTracker().forEachFishFrom(zoomed->newestTime() - 150, [&](FishTracker::Fish& fish) {
    const int zoomedRow = static_cast<int>(std::lround(fish.depth / zoomed->depthPerRow())) - zoomed->topRow();
    const FishSymbol& symbol = fishSymbol(static_cast<int>(fish.sizeClass) + zoomed->zoomStep());
    if (zoomedRow < 0 || zoomedRow + symbol.height > zoomed->visibleHeight()) return;
    const int baseRow = static_cast<int>(std::lround(fish.depth / base->depthPerRow()));
    EXPECT_NEAR((zoomed->topRow() + zoomedRow) / 2, baseRow, 1) << "fish at " << fish.depth << " ft";
    const int age = static_cast<int>(zoomed->newestTime() - fish.timeStamp);
    int drawn = 0;
    for (int sx = 0; sx < symbol.width; ++sx) {
      const int columnAge = age + symbol.width - sx;
      for (int sy = 0; sy < symbol.height; ++sy) {
        if (symbol.at(sx, sy) != FishSymbol::kFill) continue;
        drawn += zoomed->pixel(zoomed->ringColumn(columnAge), zoomedRow + sy) == fill ? 1 : 0;
      }
    }
    // The fish is recorded when its echo has passed: the top of its arch lies under the symbol or
    // up to a symbol's width older, in the base row of its depth or (rounding) the row below.
    int echo = 0;
    const int oldest = std::min(age + 2 * symbol.width, base->paintedColumns() - 1);
    for (int columnAge = age + 1; columnAge <= oldest; ++columnAge) {
      for (const int row : {baseRow, baseRow + 1}) {
        echo += base->echoPixel(base->ringColumn(columnAge), row) != water ? 1 : 0;
      }
    }
    EXPECT_GT(echo, 0) << "no echo under the fish at " << fish.depth << " ft";
    EXPECT_GT(drawn, 0) << "no symbol for the fish at " << fish.depth << " ft";
    ++checked;
  });
  EXPECT_GT(checked, 0) << "no fish inside the zoomed window";
}

TEST_F(ChartViews, APageCanvasGetsTheVisiblePictureNewestColumnAtTheRight) {
  for (bool reversed : {false, true}) {
    restart();
    SharedHandle<ChartView> view = engine().createView(50, 60, 0, 0, 0, true);
    engine().setChartDirection(reversed);
    cycles(80);  // more pings than columns: the ring has wrapped
    std::vector<std::uint8_t> expected(50 * 60);
    engine().copyView(*view, expected.data(), 50);
    SurfaceHandle screen = Surface::make(320, 320);
    ASSERT_TRUE(screen && screen->valid());
    Canvas canvas(screen, &graphicsRegistry());
    engine().drawView(*view, canvas, 7, 9);
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 50; ++x) {
        ASSERT_EQ(screen->pixel(7 + x, 9 + y), expected[static_cast<std::size_t>(y * 50 + x)])
            << x << "," << y << (reversed ? " reversed" : "");
      }
    }
    // The newest column is the last one painted; in the normal direction the ring runs forward
    // in time, in the reversed one backwards.
    EXPECT_EQ(screen->pixel(7 + 49, 9 + 30), view->pixel(view->ringColumn(0), 30));
    const int step = reversed ? 1 : -1;
    EXPECT_EQ(view->ringColumn(1), (view->ringColumn(0) + step + 50) % 50);
  }
}

TEST_F(ChartViews, ARangeChangeRescalesEveryView) {
  SharedHandle<ChartView> base = engine().createView(60, 100, 0, 0, 0, true);
  SharedHandle<ChartView> zoomed = engine().createView(40, 60, 1, 0, 0, false);
  engine().setRange(rangeWith(8, 0.0f, 200.0f));
  EXPECT_FLOAT_EQ(base->depthPerRow(), 2.0f);
  EXPECT_FLOAT_EQ(zoomed->depthPerRow(), 1.0f);
}

}  // namespace
}  // namespace r50::test

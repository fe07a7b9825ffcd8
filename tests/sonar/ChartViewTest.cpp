// Chart views: creation limits, the ring and its screen order, zoomed views magnifying their base
// view.
#include <gtest/gtest.h>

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

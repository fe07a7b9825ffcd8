// The chart page built from fakes of the ports it is handed, with no running device: a sonar port
// whose chart views are real ChartViews filled with a known picture, an event generator with fixed
// readings and a fixed newest column, a menu server that only writes down, and a store and a
// graphics registry of the test's own. The full chart page {0, 8, 1000} is compared exactly with
// tests/pages/golden/chart_fake_ports.png (R50_UPDATE_GOLDEN=1 writes it again; look at it before
// committing), and the events it is notified of come through the port it was handed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/GraphicsRegistry.h"
#include "host/lcd/LcdImage.h"
#include "kernel/ComponentId.h"
#include "pages/chart/ChartPage.h"
#include "servers/WindowEvent.h"
#include "services/EventGeneratorMessages.h"
#include "sonar/SonarEngine.h"
#include "sonar/SonarPort.h"
#include "storage/DataStorage.h"
#include "tests/support/GoldenPicture.h"
#include "tests/ui/WindowTestSupport.h"
#include "ui/PageConfiguration.h"
#include "ui/WindowTable.h"

namespace r50::test {
namespace {

// The picture every view of the fake shows, by screen column (0 the oldest) and row, in pixel
// values (0 black .. 15 white): light water over a dark bottom line that rises and falls every 64
// columns, ground that lightens with depth below it, a fish every 90 columns a third of the way
// down, and the newest column as a gray line at the right edge.
std::uint8_t patternPixel(int column, int row, int width, int height) {
  if (column == width - 1) return 8;
  const int phase = column % 64;
  const int bottom = height * 3 / 5 + (phase < 32 ? phase : 64 - phase);
  if (row >= bottom + 3) return static_cast<std::uint8_t>(std::min(3 + (row - bottom) / 12, 10));
  if (row >= bottom) return 0;
  const int fishRow = height / 3 - row;
  const int fishColumn = column % 90 - 45;
  if (fishRow * fishRow + fishColumn * fishColumn / 4 < 16) return 2;
  return 14;
}

// The sonar engine as the page sees it, without pings: settings the test sets, and views made by
// a sonar engine of its own (the one maker of ChartViews; it never starts) and filled with the
// pattern above in their ring, so that the real copy onto the page shows it in screen order.
class FakeSonar final : public SonarPort {
 public:
  SonarOptions getSonarOptions() override { return options; }
  void setSonarOptions(const SonarOptions& value) override { options = value; }
  RangeRecord getRange() override { return range; }
  void setRange(const RangeRecord& value) override { range = value; }
  SimulatorRecord getSimulator() override { return SimulatorRecord{}; }
  DebugOptions getDebugOptions() override { return DebugOptions{}; }
  SonarParameters parameters() override { return SonarParameters{}; }

  SharedHandle<ChartView> createView(std::int16_t visibleWidth, std::int16_t visibleHeight, std::int16_t zoomStep,
                                     std::int16_t topRow, std::int16_t channel, bool isBase) override {
    SharedHandle<ChartView> view = maker_.createView(visibleWidth, visibleHeight, zoomStep, topRow, channel, isBase);
    if (view) fill(*view);
    made.push_back(view.get());
    return view;
  }
  void moveView(ChartView& view, std::int16_t topRow) override {
    maker_.moveView(view, topRow);
    fill(view);
  }
  void drawView(const ChartView& view, Canvas& canvas, int x, int y) override { view.drawOn(canvas, x, y); }

  SonarOptions options;
  RangeRecord range;
  std::vector<const ChartView*> made;

 private:
  static void fill(const ChartView& view) {
    const int width = view.visibleWidth();
    const int height = view.visibleHeight();
    for (int x = 0; x < width; ++x) {
      const int column = view.ringColumn(width - 1 - x);
      for (int y = 0; y < height; ++y) {
        std::uint8_t& pair = view.surface()->pixels().row(y)[column >> 1];
        const std::uint8_t value = patternPixel(x, y, width, height);
        pair = (column & 1) != 0 ? static_cast<std::uint8_t>((pair & 0xF0) | value)
                                 : static_cast<std::uint8_t>((pair & 0x0F) | (value << 4));
      }
    }
  }

  SonarEngine maker_;
};

class ChartPageFakePortsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lcd_.setBacklight(1);
    table_.providerPresent(GraphicsId);  // the toolkit's images
    ASSERT_EQ(registry_.createSurface(320, 320, false, SurfaceScreen, screen_), 0u);
    // The sonar mode's full chart is the page shown: its overlays are the depth, large, and the
    // water temperature, small.
    store_.setGroupName(kSonarModeGroup, String("Sonar"));
    store_.setCurrentGroup(kSonarModeGroup);
    store_.setGroupValue(kSonarModeGroup, 0);

    SensorReadings& now = servers_.events.now;
    now.primaryDepth = SensorValue{42.5f, 1};
    now.adjustedDepth = SensorValue{42.5f, 1};
    now.triple[0] = SensorValue{18.5f, 1};
    now.blinkOn = true;
    // The newest ping at 256 samples over the page's range: echoes rising to the bottom at 60 %.
    auto column = makeShared<ColumnDataMessage>(1);
    column->chartLine = 40;
    column->rangeTop = sonar_.range.rangeTop;
    column->rangeBottom = sonar_.range.rangeBottom;
    column->sampleCount = 256;
    column->samples = SharedArray<std::uint8_t>::make(256);
    for (int i = 0; i < 256; ++i) {
      const int fromBottom = std::abs(i - 154);
      column->samples[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(fromBottom < 6 ? 250 : i > 154 ? 120 : 20);
    }
    servers_.events.column = column;
  }

  void TearDown() override {
    if (page_) page_->deactivate();
  }

  ChartPage& open(std::uint32_t id) {
    ScreenPorts ports = servers_.ports();
    ports.store = &store_;
    ports.graphics = &registry_;
    ports.sonar = &sonar_;
    const WindowArgs args{WindowIdentity{WindowCategory::Page, kToolkitGroup, id}, WindowPlace{0, 0, 320, 320},
                          manager_.id(), &lock_, makeShared<Canvas>(screen_, &registry_), &table_, 0, ports};
    page_ = ChartPage::make(args);
    EXPECT_TRUE(page_);
    table_.registerWindow(*page_);
    page_->dispatch(WindowEvent::Activate);
    manager_.take();
    return static_cast<ChartPage&>(*page_);
  }

  lcd::LcdImage lcd_;
  GraphicsRegistry registry_{&lcd_};
  DataStorage store_;
  WindowTable table_{store_, registry_};
  FakeServers servers_;
  FakeSonar sonar_;
  SurfaceHandle screen_;
  RequestLog manager_;
  Mutex lock_;
  // Goes before the fakes whose views it holds.
  SharedHandle<FormWindow> page_;
};

TEST_F(ChartPageFakePortsTest, TheFullChartMatchesItsPicture) {
  ChartPage& page = open(ChartPage::kDataChartId);
  ASSERT_TRUE(page.hasChart());
  ASSERT_EQ(sonar_.made.size(), 1u);
  EXPECT_EQ(page.view(0)->visibleWidth(), 320 - 31);
  EXPECT_EQ(page.view(0)->visibleHeight(), 320 - 16);
  EXPECT_EQ(page.title(), String("Sonar Chart"));

  page_->dispatch(WindowEvent::PaintNormal);
  ASSERT_EQ(registry_.presentSurface(screen_), 0u);
  const std::string name = "chart_fake_ports.png";
  const std::string path = ::testing::TempDir() + "/" + name;
  std::string error;
  ASSERT_TRUE(lcd_.writePng(path, &error)) << error;
  std::printf("%s: %s\n", name.c_str(), path.c_str());
  expectGoldenPicture(R50_PAGES_GOLDEN_DIR, path, name);
}

// The page subscribes through the event port it was handed, for the ping reports once it has its
// views; a range change fired there makes it read the range of its sonar port again, and the
// views go back to the sonar port when the page is deactivated.
TEST_F(ChartPageFakePortsTest, EventsComeThroughTheHandedPort) {
  ChartPage& page = open(ChartPage::kFullChartId);
  ASSERT_EQ(servers_.events.subscribers.size(), 1u);
  EXPECT_TRUE(page.wantsEvent(EventPing));
  EXPECT_NEAR(page.displayed().bottom, 100.0f, 0.01f);

  sonar_.range.rangeBottom = 2.0f * RangeRecord::kDefaultBottom;
  servers_.fire(EventRangeChanged);
  EXPECT_NEAR(page.displayed().bottom, 200.0f, 0.01f);

  page_->deactivate();
  EXPECT_TRUE(servers_.events.subscribers.empty());
  EXPECT_FALSE(page.baseView());
  EXPECT_EQ(servers_.log, (std::vector<std::string>{"subscribe", "unsubscribe"}));
}

}  // namespace
}  // namespace r50::test

// The sonar chart page drawn through the window toolkit into the screen Surface, with the sonar
// engine's demo pings feeding its views and the event generator's latest column and depth: the
// full chart and the chart after ZIN are compared exactly with their golden pictures in
// tests/pages/golden (R50_UPDATE_GOLDEN=1 writes them again; look before committing). The keys,
// the views the page asks the engine for and the stored zoom state are checked as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "graphics/GraphicsRegistry.h"
#include "host/lcd/LcdImage.h"
#include "kernel/MessageQueue.h"
#include "pages/chart/ChartDisplay.h"
#include "pages/chart/ChartPage.h"
#include "pages/chart/DepthBox.h"
#include "pages/data/UnitsRecord.h"
#include "servers/MenuServer.h"
#include "servers/PaneElement.h"
#include "services/EventGenerator.h"
#include "services/WatcherSettings.h"
#include "foundation/Numeric.h"
#include "sonar/FishSymbols.h"
#include "sonar/SonarEngine.h"
#include "storage/DataStorage.h"
#include "tests/pages/DevicePorts.h"
#include "tests/support/GoldenPicture.h"
#include "tests/ui/WindowTestSupport.h"
#include "graphics/DrawingStyle.h"
#include "servers/WindowEvent.h"
#include "ui/WindowTable.h"
#include "unit/WindowClasses.h"

namespace r50::test {
namespace {

// The device's sonar engine in demo mode, driven by hand: each ping() is one 50 ms duty and the
// messages it sets off; the notifications the event generator takes (the column and the depth)
// are handed to it as its task would.
class ChartPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int record : {4, 5, 6, 7, 8, 10, 12, 14, 15, 16, 84}) dataStorage().remove(record);
    // The page shown is the full sonar chart, whose layout draws the depth and the water
    // temperature over the chart.
    dataStorage().setGroupName(3, String("Sonar"));
    dataStorage().setGroupValue(3, 0);
    dataStorage().setCurrentGroup(3);
    SonarEngine& engine = sonarEngine();
    engine.start(sonarQueue_.id());
    engine.setSimulator(SimulatorRecord{1, -1, 1});
    engine.subscribe(SonarEngine::Notification::ColumnData, eventQueue_.id(), 1);
    engine.subscribe(SonarEngine::Notification::DepthUpdate, eventQueue_.id(), 2);
    ASSERT_EQ(graphicsRegistry().createSurface(320, 320, false, SurfaceScreen, screen_), 0u);
    canvas_ = makeShared<Canvas>(screen_, &graphicsRegistry());
    table_.providerPresent(10);  // the toolkit images
  }

  void TearDown() override {
    if (page_) page_->dispatch(WindowEvent::Suspend);
    if (page_) page_->deactivate();
    page_.reset();
    SonarEngine& engine = sonarEngine();
    engine.unsubscribe(SonarEngine::Notification::ColumnData, eventQueue_.id(), 1);
    engine.unsubscribe(SonarEngine::Notification::DepthUpdate, eventQueue_.id(), 2);
    pings(1);  // empties the queues
  }

  void pings(int n) {
    for (int i = 0; i < n; ++i) {
      sonarEngine().pingTick();
      SharedHandle<Message> message;
      while (sonarQueue_.get(message) == ResultOk) sonarEngine().handle(*message);
      while (eventQueue_.get(message) == ResultOk) eventGenerator().handle(message);
    }
  }

  ChartPage& open(std::uint32_t id, std::int16_t width = 320, std::int16_t height = 320) {
    const WindowArgs args{WindowIdentity{0, 8, id}, WindowPlace{0, 0, width, height}, manager_.id(), &lock_, canvas_,
                          &table_, 0, devicePorts()};
    page_ = ChartPage::make(args);
    table_.registerWindow(*page_);
    page_->dispatch(WindowEvent::Activate);
    manager_.take();
    return static_cast<ChartPage&>(*page_);
  }

  void key(std::uint32_t pressed) {
    page_->dispatch(pressed);
    page_->dispatch(pressed + 1);
  }

  // Paints the page, shows the screen on an LCD and compares it with the golden picture.
  void expectPicture(const std::string& name) {
    page_->dispatch(WindowEvent::PaintNormal);
    lcd::LcdImage lcd;
    lcd.setBacklight(1);
    lcd.present(screen_->pixels().bytes());
    const std::string path = ::testing::TempDir() + "/" + name;
    std::string error;
    ASSERT_TRUE(lcd.writePng(path, &error)) << error;
    std::printf("%s: %s\n", name.c_str(), path.c_str());
    expectGoldenPicture(R50_PAGES_GOLDEN_DIR, path, name);
  }

  // Page 5 of the sonar mode, shown: the chart pane at the top left corner `leftWidth` wide and a
  // second pane beside it.
  static void showTwoPanes(int leftWidth) {
    DataStorage& store = dataStorage();
    store.removeItem(3, 5);
    PaneElement left;
    left.identity = WindowIdentity{0, 8, 1002};
    left.width = static_cast<std::uint16_t>(leftWidth);
    left.height = 320;
    PaneElement right = left;
    right.identity = WindowIdentity{0, 8, 1006};
    right.x = static_cast<std::uint16_t>(leftWidth);
    right.width = static_cast<std::uint16_t>(320 - leftWidth);
    store.addElement(3, 5, right.encode());
    store.addElement(3, 5, left.encode());
    store.setGroupValue(3, 5);
  }

  // The left pane's width as stored.
  static int storedLeftWidth() {
    for (int i = 0; i < dataStorage().elementCount(3, 5); ++i) {
      StorageElement element;
      dataStorage().readElement(3, 5, i, element);
      const PaneElement pane = PaneElement::decode(element);
      if (pane.x == 0) return pane.width;
    }
    return -1;
  }

  MessageQueue sonarQueue_;
  MessageQueue eventQueue_;
  SurfaceHandle screen_;
  SharedHandle<Canvas> canvas_;
  WindowTable table_{dataStorage(), graphicsRegistry()};
  RequestLog manager_;
  Mutex lock_;
  SharedHandle<FormWindow> page_;
};

// The pictures of the running chart depend on the demo source's course and the shared random
// generator, which go on from test to test in one program: they are all drawn in this first test,
// in a fixed order, so that the program and a run of this test alone draw the same.
TEST_F(ChartPageTest, FullZoomedAndSplitChartsMatchTheirPictures) {
  ChartPage& page = open(1000);
  ASSERT_TRUE(page.hasChart());
  EXPECT_EQ(page.title(), String("Sonar Chart - [Simulator Mode]"));
  pings(500);  // 30 s of 60 ms pings
  expectPicture("chart_full.png");

  key(WindowEvent::ZoomInPressed);
  EXPECT_EQ(page.zoomState().step, 1);
  pings(100);
  expectPicture("chart_zoom2.png");
  page_->deactivate();

  // The split page 1004: the base view on the left, the zoomed view (2X) on the right with the
  // zoom bar and the zone alarm bar (zone 20..40 feet).
  chart::ChartDataOptions options;
  options.flags |= chart::ChartDataOptions::kZoneBar;
  chart::storeChartDataOptions(dataStorage(), 4, options);
  ChartPage& split = open(1004);
  ASSERT_TRUE(split.hasChart());
  EXPECT_TRUE(split.view(0)->isBase());
  EXPECT_EQ(split.view(1)->zoomStep(), 1);
  EXPECT_EQ(split.view(0)->visibleWidth(), 320 / 2 - 31);
  pings(500);
  expectPicture("chart_split.png");
}

// The chart's page menu: its own items in order, "Resize Window" among them only for a pane of a
// page of two panes that is narrower than the screen.
TEST_F(ChartPageTest, MenuItemsOfferResizeOnlyOnATwoPanePage) {
  const std::vector<std::pair<std::uint32_t, std::uint16_t>> withoutResize = {
      {1007, 200}, {1008, 201}, {1009, 202}, {1010, 203}, {1011, 204}, {1012, 205}, {1013, 206},
      {1014, 207}, {1006, 208}, {11, 209},   {1004, 211}, {1020, 212}};
  std::vector<std::pair<std::uint32_t, std::uint16_t>> withResize = withoutResize;
  withResize.insert(withResize.begin() + 9, {12, 210});
  struct Case {
    bool twoPanes;
    std::int16_t width;
    const std::vector<std::pair<std::uint32_t, std::uint16_t>>& items;
  };
  const Case cases[] = {{true, 106, withResize}, {true, 320, withoutResize}, {false, 106, withoutResize}};
  for (const Case& c : cases) {
    if (c.twoPanes) showTwoPanes(106);
    open(1002, c.width, 320);
    menuServer().clearExtraItems();
    page_->dispatch(WindowEvent::MenuOpening);
    std::vector<std::pair<std::uint32_t, std::uint16_t>> items;
    WindowIdentity identity;
    std::uint16_t tag = 0;
    for (int i = 0; menuServer().extraItem(i, identity, tag); ++i) {
      EXPECT_EQ(identity.category, 4u);
      EXPECT_EQ(identity.group, 8u);
      items.emplace_back(identity.id, tag);
    }
    EXPECT_EQ(items, c.items) << c.twoPanes << " " << c.width;
    page_->deactivate();
    dataStorage().removeItem(3, 5);
    dataStorage().setGroupValue(3, 0);
  }
  menuServer().clearExtraItems();
}

// While the border is being moved, Left and Right move it by 5 pixels and the page is shown again;
// a press that would leave a pane narrower than 80 pixels is refused once while it is held; the
// release of ENT or EXIT ends the moving, after which the arrows are the page's own again.
TEST_F(ChartPageTest, LeftAndRightMoveTheBorderUntilEnterOrExit) {
  showTwoPanes(85);
  open(1002, 85, 320);
  menuServer().setPaneResize(true);
  key(WindowEvent::LeftPressed);
  EXPECT_EQ(manager_.take(), (std::vector<std::string>{"code 1"}));  // SetLayout
  EXPECT_EQ(storedLeftWidth(), 80);
  page_->dispatch(WindowEvent::LeftPressed);
  page_->dispatch(WindowEvent::LeftPressed);  // held: refused only once
  EXPECT_EQ(manager_.take(), (std::vector<std::string>{"Refuse"}));
  page_->dispatch(WindowEvent::LeftReleased);
  key(WindowEvent::LeftPressed);
  EXPECT_EQ(manager_.take(), (std::vector<std::string>{"Refuse"}));
  EXPECT_EQ(storedLeftWidth(), 80);
  key(WindowEvent::RightPressed);
  EXPECT_EQ(manager_.take(), (std::vector<std::string>{"code 1"}));
  EXPECT_EQ(storedLeftWidth(), 85);

  for (const std::uint32_t ending : {WindowEvent::EntPressed, WindowEvent::ExitPressed}) {
    menuServer().setPaneResize(true);
    page_->dispatch(ending);
    EXPECT_TRUE(menuServer().paneResize());
    page_->dispatch(ending + 1);
    EXPECT_FALSE(menuServer().paneResize()) << ending;
    const std::vector<std::string> requests = manager_.take();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "code 1"), 0) << ending;
  }
  key(WindowEvent::LeftPressed);
  EXPECT_EQ(storedLeftWidth(), 85);
  const std::vector<std::string> after = manager_.take();
  EXPECT_EQ(std::count(after.begin(), after.end(), "code 1"), 0);
  page_->deactivate();
  dataStorage().removeItem(3, 5);
}

// The depth box of the "Digital Data" page: 90 x 92 at the top left, a depth of 42.5 feet shown in
// metres and a water temperature of 18.5 degrees Celsius.
TEST_F(ChartPageTest, DepthBoxMatchesItsPicture) {
  const std::uint8_t units[32] = {0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 1, 0};
  dataStorage().store(UnitsRecord::kRecord, 0, units, sizeof units);
  const WindowArgs args{DepthBox::kIdentity, WindowPlace{0, 0, 90, 92}, manager_.id(), &lock_,
                        canvas_, &table_, 0, devicePorts()};
  canvas_->setClip(0, 0, 319, 319);
  canvas_->setColour(SlotFill, 0);
  canvas_->box(0, 0, 319, 319, BoxFill);
  page_ = DepthBox::make(args);
  table_.registerWindow(*page_);
  page_->dispatch(WindowEvent::Activate);
  auto depth = makeShared<DepthUpdateMessage>(2);
  depth->primary = SensorValue{42.5f, 1};
  eventGenerator().handle(depth);
  eventGenerator().handle(makeShared<TripleUpdateMessage>(3, std::array<SensorValue, 3>{SensorValue{18.5f, 1}}));
  EXPECT_EQ(page_->title(), String("Depth"));
  expectPicture("depth_box.png");
  dataStorage().remove(4);
}

// ZIN and ZOUT step through the zoom steps and refuse at either end; on 1003 the left view never
// shows less than 2X.
TEST_F(ChartPageTest, ZoomKeysStepAndRefuseAtTheEnds) {
  struct Case {
    std::uint32_t id;
    std::vector<std::uint32_t> keys;
    std::int16_t step;
    std::size_t refusals;
  };
  const std::vector<Case> cases = {
      {1000, {WindowEvent::ZoomInPressed}, 1, 0},
      {1000, {WindowEvent::ZoomInPressed, WindowEvent::ZoomInPressed, WindowEvent::ZoomInPressed}, 2, 1},
      {1000, {WindowEvent::ZoomOutPressed}, 0, 1},
      {1000, {WindowEvent::ZoomInPressed, WindowEvent::ZoomOutPressed}, 0, 0},
      {1003, {WindowEvent::ZoomInPressed}, 1, 0},
      {1003, {WindowEvent::ZoomInPressed, WindowEvent::ZoomOutPressed}, 1, 1},
      {1004, {WindowEvent::ZoomInPressed, WindowEvent::ZoomInPressed}, 2, 0},
  };
  for (const Case& c : cases) {
    dataStorage().remove(14);
    ChartPage& page = open(c.id);
    for (const std::uint32_t k : c.keys) key(k);
    const std::vector<std::string> requests = manager_.take();
    EXPECT_EQ(page.zoomState().step, c.step) << c.id;
    EXPECT_EQ(static_cast<std::size_t>(std::count(requests.begin(), requests.end(), "Refuse")), c.refusals) << c.id;
    EXPECT_EQ(chart::readZoomState(dataStorage()).step, c.step) << "stored, " << c.id;
    page_->deactivate();
  }
}

// The page's views: a base view kept while only the zoom changes, a zoomed view beside it, all
// let go when the page is deactivated; a page whose views the engine cannot make has no chart
// and refuses the keys.
TEST_F(ChartPageTest, ViewsAreMadeKeptAndReleased) {
  ChartPage& page = open(1000);
  ASSERT_TRUE(page.hasChart());
  const ChartView* base = page.baseView().get();
  EXPECT_EQ(sonarEngine().viewCount(), 1);
  EXPECT_EQ(page.view(0)->visibleWidth(), 320 - 31);
  EXPECT_EQ(page.view(0)->visibleHeight(), 320 - 16);
  key(WindowEvent::ZoomInPressed);
  EXPECT_EQ(page.baseView().get(), base);
  EXPECT_EQ(sonarEngine().viewCount(), 2);
  EXPECT_FALSE(page.view(0)->isBase());
  EXPECT_EQ(page.view(0)->zoomStep(), 1);
  page_->deactivate();
  EXPECT_EQ(sonarEngine().viewCount(), 0);

  // Four views made elsewhere leave the page without chart.
  std::vector<SharedHandle<ChartView>> others;
  for (int i = 0; i < 4; ++i) others.push_back(sonarEngine().createView(10, 10, 0, 0, 0, true));
  ChartPage& starved = open(1001);
  EXPECT_FALSE(starved.hasChart());
  key(WindowEvent::ZoomInPressed);
  key(WindowEvent::DownPressed);
  EXPECT_EQ(manager_.take(), (std::vector<std::string>{"Refuse", "Refuse"}));
}

// Up and Down under automatic range: refused at zoom step 0, a question when zoomed; with
// automatic range off they move the zoom window, the other steps' windows following.
TEST_F(ChartPageTest, UpDownAskOrMoveTheZoomWindow) {
  ChartPage& page = open(1000);
  key(WindowEvent::DownPressed);
  EXPECT_EQ(manager_.take(), std::vector<std::string>{"Refuse"});
  key(WindowEvent::ZoomInPressed);
  manager_.take();
  key(WindowEvent::DownPressed);
  const std::vector<std::string> asked = manager_.take();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front().rfind("Opened 1.8.2", 0), 0u) << asked.front();

  // "Yes": automatic range goes off.
  page.reportResult(1);
  EXPECT_EQ(sonarEngine().getRange().autoDepthRange, 0u);
  // Acceleration 4..7 moves one row a press, 8..11 two rows.
  for (int i = 0; i < 8; ++i) page_->dispatch(WindowEvent::DownPressed);
  page_->dispatch(WindowEvent::DownReleased);
  EXPECT_EQ(page.zoomState().offsets[1], 4 + 8);
  EXPECT_GE(page.zoomState().offsets[2], page.zoomState().offsets[1] * 2);
  EXPECT_EQ(page.view(0)->topRow(), 12 - 10);  // the offset less its lead of 10 rows
  EXPECT_EQ(page.acceleration(), ChartPage::kMinAcceleration);
  for (int i = 0; i < 40; ++i) page_->dispatch(WindowEvent::DownPressed);
  EXPECT_GT(page.view(0)->topRow(), 1);
  page_->dispatch(WindowEvent::DownReleased);
  // Up stops at the top.
  for (int i = 0; i < 200; ++i) page_->dispatch(WindowEvent::UpPressed);
  EXPECT_EQ(page.zoomState().offsets[1], 0);
  EXPECT_EQ(page.zoomState().offsets[0], 0);
}

// With the depth cursor shown, Up and Down move the cursor; past the chart's edge the zoom window
// moves by the overshoot. EXIT hides the cursor and stores that, without a refusal.
TEST_F(ChartPageTest, DepthCursorMovesThenPushesTheZoomWindow) {
  RangeRecord range = sonarEngine().getRange();
  range.autoDepthRange = 0;
  sonarEngine().setRange(range);
  chart::ZoomState zoom;
  zoom.step = 1;
  zoom.cursorShown = 1;
  zoom.cursorRow = 5;
  zoom.offsets[1] = 50;
  chart::storeZoomState(dataStorage(), zoom);
  ChartPage& page = open(1000);
  // Acceleration 4..7 moves one row, 8..11 two, 12.. three: the cursor reaches row 0 on the
  // fifth press, and the 1 + 2 + 2 + 2 + 3 + 3 rows beyond it move the window.
  for (int i = 0; i < 10; ++i) page_->dispatch(WindowEvent::UpPressed);
  page_->dispatch(WindowEvent::UpReleased);
  EXPECT_EQ(page.zoomState().cursorRow, 0);
  EXPECT_EQ(page.zoomState().offsets[1], 50 - 13);
  EXPECT_EQ(page.view(0)->topRow(), 50 - 13 - 10);
  manager_.take();
  key(WindowEvent::ExitPressed);
  EXPECT_EQ(manager_.take(), std::vector<std::string>{"Redraw 0"});
  EXPECT_EQ(chart::readZoomState(dataStorage()).cursorShown, 0);
  EXPECT_EQ(chart::readZoomState(dataStorage()).offsets[1], 50 - 13);
}

// The fourth EXIT in a row asks the group manager for the "Glowplot" page (SetLayout 3, 5); an
// arrow in between starts the count again; every EXIT is refused as on any full-screen page.
TEST_F(ChartPageTest, FourthExitInARowShowsTheGlowplotPage) {
  open(1000);
  for (int i = 0; i < 3; ++i) key(WindowEvent::ExitPressed);
  key(WindowEvent::LeftPressed);
  manager_.take();
  for (int i = 0; i < 3; ++i) key(WindowEvent::ExitPressed);
  EXPECT_EQ(manager_.take(), (std::vector<std::string>{"Refuse", "Refuse", "Refuse"}));
  key(WindowEvent::ExitPressed);
  EXPECT_EQ(manager_.take(), (std::vector<std::string>{"code 1", "Refuse"}));
}

// A range record that cannot be drawn (a bottom that is not a number) shows the default range; a
// huge finite range is drawn with a mark per row at most, so the paint ends.
TEST_F(ChartPageTest, ADamagedRangeRecordStillPaints) {
  for (const float top : {0.0f, -3.0e38f}) {
    std::uint8_t record[20] = {1, 0, 8, 0};
    const float bottom = top == 0.0f ? std::numeric_limits<float>::quiet_NaN() : 9000.0f;
    std::memcpy(record + 4, &top, 4);
    std::memcpy(record + 8, &bottom, 4);
    dataStorage().store(7, 0, record, sizeof record);
    ChartPage& page = open(1000);
    if (top == 0.0f) {
      EXPECT_NEAR(page.displayed().bottom, 100.0f, 0.01f);
    }
    page_->dispatch(WindowEvent::PaintNormal);
    page_->deactivate();
  }
  dataStorage().remove(7);
}

// Stored zoom states and chart data options are clamped when they are read.
TEST_F(ChartPageTest, StoredRecordsAreClamped) {
  const std::uint8_t zoom[13] = {9, 0, 7, 0x00, 0x80, 0xFF, 0xFF, 50, 0, 0, 0, 0, 0x80};
  dataStorage().store(chart::ZoomState::kRecord, 0, zoom, sizeof zoom);
  const chart::ZoomState state = chart::readZoomState(dataStorage());
  EXPECT_EQ(state.step, 2);
  EXPECT_EQ(state.cursorShown, 1);
  EXPECT_EQ(state.cursorRow, 0);
  EXPECT_EQ(state.offsets[0], 0);
  EXPECT_EQ(state.offsets[1], 50);
  EXPECT_EQ(state.offsets[3], 0);
  const std::uint8_t options[8] = {200, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  dataStorage().store(chart::ChartDataOptions::kRecord, 3, options, sizeof options);
  EXPECT_EQ(chart::readChartDataOptions(dataStorage(), 3).depthSize, 3u);
  EXPECT_EQ(chart::readChartDataOptions(dataStorage(), 3).flags, chart::ChartDataOptions::kFlagMask);
  EXPECT_EQ(chart::readChartDataOptions(dataStorage(), 2), chart::ChartDataOptions{});

  // The page clamps the offsets to its view height.
  ChartPage& page = open(1000);
  EXPECT_EQ(page.zoomState().cursorRow, 0);
  EXPECT_LE(page.zoomState().offsets[1], page.viewHeight());
}

// The debug option "Show Parameters" (settings record 16, byte 4) writes the engine's signal
// state over the chart: the picture changes only inside the block's lines, left of the chart's
// scale, and the option off leaves the chart as it was.
TEST_F(ChartPageTest, ShowParametersWritesTheSignalStateOverTheChart) {
  ChartPage& page = open(1000);
  ASSERT_TRUE(page.hasChart());
  pings(40);
  // The automatic range has changed the range by now: the page takes it up first.
  page_->dispatch(WindowEvent::Refresh);
  const auto paintedScreen = [&] {
    page_->dispatch(WindowEvent::PaintNormal);
    std::vector<std::uint8_t> pixels(320 * 320);
    for (int y = 0; y < 320; ++y) {
      for (int x = 0; x < 320; ++x) pixels[static_cast<std::size_t>(y * 320 + x)] = screen_->pixel(x, y);
    }
    return pixels;
  };
  const std::vector<std::uint8_t> plain = paintedScreen();
  DebugOptions debug;
  debug.bytes[4] = 1;
  sonarEngine().setDebugOptions(debug);
  page_->dispatch(WindowEvent::Refresh);
  const std::vector<std::uint8_t> shown = paintedScreen();
  const std::uint8_t text = graphicsRegistry().pixelOfId(2);
  int changed = 0;
  int textPixels = 0;
  for (int y = 0; y < 320; ++y) {
    for (int x = 0; x < 320; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * 320 + x);
      if (plain[i] == shown[i]) continue;
      ++changed;
      textPixels += shown[i] == text ? 1 : 0;
      // Font 3 with its halo, lines from y = 70 to 230, the widest "NoiseWindowLength = 20".
      ASSERT_TRUE(x >= 8 && x < 160 && y >= 68 && y < 248) << x << "," << y;
    }
  }
  EXPECT_GT(textPixels, 19 * 20) << "nineteen lines of text";
  EXPECT_GT(changed, textPixels);

  debug.bytes[4] = 0;
  sonarEngine().setDebugOptions(debug);
  page_->dispatch(WindowEvent::Refresh);
  EXPECT_EQ(paintedScreen(), plain);
  dataStorage().remove(16);
}

// The zoom bar at 2X: the 2X window fills the bar, and the 4X window inside it shows as a run of
// the bar's own colour framed in the 2X window's light colour.
TEST_F(ChartPageTest, TheFourTimesWindowShowsInsideTheTwoTimesWindow) {
  open(1000);
  key(WindowEvent::ZoomInPressed);
  pings(5);
  page_->dispatch(WindowEvent::PaintNormal);
  const std::uint8_t barFill = graphicsRegistry().pixelOfId(6);
  const std::uint8_t twoTimesFill = graphicsRegistry().pixelOfId(34);
  ASSERT_NE(barFill, twoTimesFill);
  // The bar lies at the area's right edge (3 pixels in from the page's): a column three pixels
  // inside its left edge, clear of the labels written down its middle.
  const int barWidth = chart::textWidth(16, String("0")) + 10;
  const int column = 316 - barWidth + 1 + 3;
  // Runs of equal pixels down the column.
  std::vector<std::pair<std::uint8_t, int>> runs;
  for (int y = 17 + 11; y < 317; ++y) {
    const std::uint8_t p = screen_->pixel(column, y);
    if (runs.empty() || runs.back().first != p) runs.emplace_back(p, 0);
    ++runs.back().second;
  }
  bool found = false;
  for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
    if (runs[i].first == barFill && runs[i].second >= 40 && runs[i - 1].first == twoTimesFill &&
        runs[i + 1].first == twoTimesFill) {
      found = true;
    }
  }
  EXPECT_TRUE(found) << "no 4X window inside the 2X window in column " << column;
}

// Whether the fish label at `at` on the chart view reads `text`: writing the text there again, as
// the engine writes it, leaves every pixel as it is.
bool labelReads(const ChartView& view, Point at, std::int32_t text) {
  const SurfaceHandle copy = Surface::make(view.surface()->width(), view.surface()->height());
  std::memcpy(copy->pixels().bytes(), view.surface()->pixels().bytes(), copy->pixels().byteCount());
  Canvas canvas(copy, &graphicsRegistry());
  canvas.setFont(SonarEngine::kFishDepthFont);
  canvas.setColourIndex(1, SonarEngine::kFishDepthBody);
  canvas.setColourIndex(2, SonarEngine::kFishDepthHalo);
  canvas.drawTextWrapped(at, String::fromInt32(text));
  return std::memcmp(copy->pixels().bytes(), view.surface()->pixels().bytes(), copy->pixels().byteCount()) == 0;
}

// With metres and a keel offset of 1 m the fish labels read like the chart's scale: the depth below
// the surface in metres, not the depth below the transducer in feet.
TEST_F(ChartPageTest, FishLabelsAreInTheDepthUnitAndIncludeTheKeelOffset) {
  const std::uint8_t metres[32] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0};
  dataStorage().store(4, 0, metres, sizeof metres);
  const float keelFeet = 1.0f / 0.3048f;
  eventGenerator().setOffsetSettings(OffsetSettings{keelFeet, 0});
  SonarEngine& engine = sonarEngine();
  engine.setSonarOptions(SonarOptions{1, 0, 1, 1});
  ChartPage& page = open(1000);
  pings(400);
  page_->dispatch(WindowEvent::PaintNormal);
  EXPECT_NE(page.title().find(String("(K+1.0)")), -1);

  const ChartView& view = *page.view(0);
  const FishTracker& fish = engine.fishTracker();
  const float rangeTop = engine.range().rangeTop;
  int read = 0;
  for (int slot = fish.head(); slot != fish.tail(); slot = slot == 0 ? FishTracker::kRingSlots - 1 : slot - 1) {
    const FishTracker::Fish& f = fish.fish(slot);
    const FishSymbol& symbol = fishSymbol(static_cast<int>(f.sizeClass));
    const int row = roundNearest(f.depth / view.depthPerRow()) - SonarEngine::kFishDepthRise;
    const int age = static_cast<int>(view.newestTime() - f.timeStamp) + symbol.width + SonarEngine::kFishDepthLead;
    if (row < 0 || age + 12 >= std::min<int>(view.paintedColumns(), view.visibleWidth())) continue;
    const Point at{view.ringColumn(age), row};
    const std::int32_t shown = roundNearest((f.depth + rangeTop + keelFeet) * 0.3048f);
    if (!labelReads(view, at, shown)) continue;
    ++read;
    EXPECT_FALSE(labelReads(view, at, roundNearest(f.depth + rangeTop))) << "the same label in feet";
  }
  EXPECT_GT(read, 0) << "no fish label reads its depth in metres with the keel offset";

  page_->deactivate();
  page_.reset();
  engine.setSonarOptions(SonarOptions{});
  dataStorage().remove(4);
  eventGenerator().setOffsetSettings(OffsetSettings{});
}

// The unit's factory makes the chart page for its five identities.
// The factory makes the five chart pages when it hands them their ports, and none without them.
TEST_F(ChartPageTest, FactoryMakesTheChartPages) {
  WindowFactory factory(table_, unitWindowClasses());
  for (const bool handed : {true, false}) {
    factory.setPorts(handed ? devicePorts() : ScreenPorts{});
    for (std::uint32_t id = ChartPage::kFirstId; id <= ChartPage::kLastId; ++id) {
      SharedHandle<ManagedWindow> window;
      EXPECT_EQ(factory.make(WindowIdentity{0, 8, id}, WindowPlace{}, manager_.id(), window),
                handed ? 0u : WindowFactory::kUnknownWindow)
          << id;
      EXPECT_EQ(dynamic_cast<ChartPage*>(window.get()) != nullptr, handed) << id;
    }
  }
}

TEST(ChartDisplayTest, KeelSuffixStepsTitlesAndLabels) {
  EXPECT_EQ(chart::keelSuffix(0.0f, 1.0f), String());
  EXPECT_EQ(chart::keelSuffix(1.5f, 1.0f), String(" (K+1.5)"));
  EXPECT_EQ(chart::keelSuffix(-1.5f, 0.3048f), String(" (K-0.5)"));

  struct StepCase {
    float depth;
    float major;
    float minor;
  };
  for (const StepCase& c : {StepCase{10.0f, 10.0f, 2.0f}, StepCase{0.3f, 0.5f, 0.1f}, StepCase{0.01f, 0.1f, 0.02f},
                            StepCase{20000.0f, 10000.0f, 2000.0f}}) {
    EXPECT_EQ(chart::stepsFor(c.depth).major, c.major) << c.depth;
    EXPECT_EQ(chart::stepsFor(c.depth).minor, c.minor) << c.depth;
  }

  const chart::DisplayRange range = chart::displayRange(0.0f, 115.523468f, 0.0f, 1.0f);
  EXPECT_NEAR(range.bottom, 100.0f, 0.001f);
  EXPECT_NEAR(chart::displayRange(10.0f, 20.0f, 2.0f, 0.3048f).top, 12.0f * 0.3048f, 1e-5f);

  const String title("Sonar Chart (K+1.5) - [Simulator Mode]");
  const int room = chart::textWidth(9, title) - 10;
  const String shortened = chart::shortenTitle(title, 9, room);
  EXPECT_LE(chart::textWidth(9, shortened), room);
  EXPECT_EQ(shortened.find(String("...")), shortened.length() - 3);
  EXPECT_EQ(chart::shortenTitle(title, 9, room + 10), title);

  struct RangeCase {
    float top;
    float bottom;
    bool usable;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const RangeCase& c : {RangeCase{0.0f, 115.5f, true}, RangeCase{-2.0f, 10000.0f, true},
                             RangeCase{10.0f, 10.0f, false}, RangeCase{20.0f, 10.0f, false},
                             RangeCase{0.0f, 10001.0f, false}, RangeCase{nan, 10.0f, false},
                             RangeCase{0.0f, inf, false}, RangeCase{-inf, 10.0f, false}}) {
    EXPECT_EQ(chart::usableRange(c.top, c.bottom), c.usable) << c.top << ".." << c.bottom;
  }

  EXPECT_EQ(chart::rangeLabel(0.0f), String("0"));
  EXPECT_EQ(chart::rangeLabel(100.0f), String("100"));
  EXPECT_EQ(chart::rangeLabel(2.5f), String("2.5"));
}

}  // namespace
}  // namespace r50::test

#pragma once

#include <array>
#include <cstdint>

#include "pages/chart/ChartDisplay.h"
#include "pages/chart/ChartSettings.h"
#include "sonar/ChartView.h"
#include "sonar/SonarSettings.h"
#include "ui/FormWindow.h"
#include "ui/WindowFactory.h"

namespace r50 {

class DataStorage;
class EventsPort;
class MenuPort;
class SonarPort;

// Where a chart area lies on the page and what it shows.
enum class ChartAreaPlace : std::uint8_t { Full, LeftHalf, RightHalf };
// Which zoom step an area shows: the step in use, none, or the stored step.
enum class ChartAreaZoom : std::uint8_t { InUse, None, Stored };
// Whether an area carries the data overlays, and whether they include the depth item.
enum class ChartAreaOverlays : std::uint8_t { None, WithDepth, WithoutDepth };

struct ChartAreaRow {
  std::uint32_t id;
  ChartAreaPlace place;
  std::uint8_t view;  // 0 the first view, 1 the second
  ChartAreaZoom zoom;
  bool amplitudeStrip;
  bool bars;  // zoom bar and zone alarm bar, as the chart data flags say
  bool zoomLabel;
  ChartAreaOverlays overlays;
};

// The sonar chart page {0, 8, 1000..1004}: the echoes of the sonar engine's chart views scrolling
// right to left over a depth scale, with the amplitude of the newest ping beside the scale, the
// zoom bar, and ZIN/ZOUT and Up/Down to zoom and move the zoomed window. Its views are made by
// the sonar engine when the page is refreshed and let go when it is deactivated.
class ChartPage final : public FormWindow {
 public:
  // The five chart pages: the chart beside the data boxes of the "Digital Data" page, the full
  // chart, the narrow chart beside the flasher, the zoomed chart beside the whole range, and the
  // whole range beside a zoomed window of it.
  static constexpr std::uint32_t kDataChartId = 1000;
  static constexpr std::uint32_t kFullChartId = 1001;
  static constexpr std::uint32_t kNarrowChartId = 1002;
  static constexpr std::uint32_t kZoomAndRangeId = 1003;
  static constexpr std::uint32_t kRangeAndZoomId = 1004;
  static constexpr std::uint32_t kFirstId = kDataChartId;
  static constexpr std::uint32_t kLastId = kRangeAndZoomId;
  static constexpr std::int16_t kMinAcceleration = 4;
  static constexpr std::int16_t kMaxAcceleration = 80;

  explicit ChartPage(const WindowArgs& args);
  // Nothing without the settings store, the graphics registry, the event generator, the sonar
  // engine and the menu server among the ports.
  static SharedHandle<FormWindow> make(const WindowArgs& args);

  void childResult(std::uint32_t value) override;
  void keyUp(bool pressed) override;
  void keyDown(bool pressed) override;
  void keyLeft(bool pressed) override;
  void keyRight(bool pressed) override;
  void keyEnter(bool pressed) override;
  void keyExit(bool pressed) override;
  void keyZoomIn(bool pressed) override;
  void keyZoomOut(bool pressed) override;
  void addMenuItems() override;
  void refresh() override;
  void afterActivate() override;
  void deactivated() override;
  void paint() override;
  void tick(std::uint32_t argument) override;

  // ---- State, for tests ----
  bool hasChart() const { return hasChart_; }
  std::int16_t viewHeight() const { return viewHeight_; }
  const chart::ZoomState& zoomState() const { return zoom_; }
  const chart::DisplayRange& displayed() const { return display_; }
  const SharedHandle<ChartView>& view(int index) const { return views_[static_cast<std::size_t>(index & 1)]; }
  const SharedHandle<ChartView>& baseView() const { return base_; }
  std::int16_t acceleration() const { return acceleration_; }
  // The zoom step the first view shows: the stored one, at least 1 on the zoomed chart beside
  // the whole range, 0 while the zone alarm is being adjusted.
  std::int16_t zoomInUse() const;

 private:
  struct Area {
    int left, top, right, bottom;
  };

  DataStorage& store() const;
  EventsPort& events() const;
  SonarPort& sonar() const;
  MenuPort& menus() const;

  void makeViews(bool keepBase);
  void releaseViews();
  void zoomTo(std::int16_t step);
  // Moves the zoom window of `step` by `rows` (its own rows) and the other steps' with it.
  void moveZoomWindow(int step, int rows);
  void upDown(bool pressed, int direction);
  // Left and Right while the border between two panes is being moved.
  void resizeKey(bool pressed, int step);
  bool endResizeKey(bool pressed);
  void followDepth();
  void applyOffsets();
  // The first row a zoomed view of `step` shows, in rows of that step: its offset less the lead.
  std::int16_t engineTopRow(int step) const;
  // The displayed depth of a row of zoom step `step`.
  float depthOfRow(int step, float row) const;
  int maxOffset(int step) const;

  Area areaOf(ChartAreaPlace place) const;
  void drawArea(const ChartAreaRow& row, const Area& area);
  void drawBars(const Area& area, int zoomStep, int& chartRight);
  void drawScale(int x, int chartTop, int rows, int zoomStep, int topRow);
  void drawStrip(int right, int width, int chartTop, int rows, int zoomStep, int topRow);

  std::uint32_t id_;
  bool hasChart_ = false;
  std::int16_t viewHeight_ = 0;
  chart::DisplayRange display_;
  float unitFactor_ = 1.0f;
  int depthUnit_ = 0;
  chart::ZoneDepths zone_;
  float keel_ = 0.0f;
  float depth_ = 0.0f;
  bool depthValid_ = false;
  std::int16_t acceleration_ = kMinAcceleration;
  std::int16_t exitCount_ = 0;
  bool questionOpen_ = false;
  SonarOptions options_;
  RangeRecord range_;
  SimulatorRecord simulator_;
  DebugOptions debug_;
  chart::ChartDataOptions data_;
  chart::ZoomState zoom_;
  SharedHandle<ChartView> base_;
  std::array<SharedHandle<ChartView>, 2> views_;
};

// The chart areas of the five chart pages, in drawing order.
inline constexpr ChartAreaRow kChartAreas[] = {
    {ChartPage::kDataChartId, ChartAreaPlace::Full, 0, ChartAreaZoom::InUse, true, true, true, ChartAreaOverlays::WithDepth},
    {ChartPage::kFullChartId, ChartAreaPlace::Full, 0, ChartAreaZoom::InUse, true, true, true, ChartAreaOverlays::WithDepth},
    {ChartPage::kNarrowChartId, ChartAreaPlace::Full, 0, ChartAreaZoom::InUse, false, false, false, ChartAreaOverlays::None},
    {ChartPage::kZoomAndRangeId, ChartAreaPlace::LeftHalf, 0, ChartAreaZoom::InUse, false, false, true,
     ChartAreaOverlays::WithDepth},
    {ChartPage::kZoomAndRangeId, ChartAreaPlace::RightHalf, 1, ChartAreaZoom::None, true, true, false,
     ChartAreaOverlays::None},
    {ChartPage::kRangeAndZoomId, ChartAreaPlace::LeftHalf, 0, ChartAreaZoom::None, true, false, true,
     ChartAreaOverlays::WithDepth},
    {ChartPage::kRangeAndZoomId, ChartAreaPlace::RightHalf, 1, ChartAreaZoom::Stored, true, true, false,
     ChartAreaOverlays::WithoutDepth},
};

}  // namespace r50

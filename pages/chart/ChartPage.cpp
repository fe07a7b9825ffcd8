/*
 * A sonar chart page that shows one or two chart views made by the sonar engine, with optional
 * zone and zoom bars, a depth scale, an amplitude strip, a depth cursor and overlays. refresh
 * reads the range, options and stored zoom state, derives the displayed range and title, clamps
 * the stored offsets and rebuilds the views through makeViews. Keys change the zoom step, the zoom
 * window offsets or the cursor; each change is written back to storage and moved into the engine
 * views. paint reads the current depth, lets the zoom windows follow it under automatic range,
 * then draws every area listed for this page's id. Deactivation releases the views.
 */
#include "pages/chart/ChartPage.h"

#include <algorithm>
#include <cmath>

#include "foundation/Numeric.h"
#include "graphics/DrawingStyle.h"
#include "graphics/GraphicsRegistry.h"
#include "graphics/TextFlags.h"
#include "graphics/strings/AlarmStrings.h"
#include "graphics/strings/LanguageStrings.h"
#include "pages/chart/ParameterBlock.h"
#include "pages/data/OverlayColumn.h"
#include "servers/KeyCode.h"
#include "servers/MenuPort.h"
#include "services/EventGeneratorMessages.h"
#include "services/EventsPort.h"
#include "sonar/SonarPort.h"
#include "ui/MessageBox.h"
#include "ui/PageConfiguration.h"

namespace r50 {

namespace {

// Ping reports (once the views exist; until then the blink phase in their place), the blink
// phase and the automatic range change, which also refreshes the page.
constexpr std::uint32_t kEventsBeforeViews[] = {EventBlink, EventBlink, EventRangeChanged};
constexpr std::uint32_t kEventsWithViews[] = {EventPing, EventBlink, EventRangeChanged};

constexpr FontId kTitleFont = 9;
constexpr std::int32_t kTitleIcon = 189;
constexpr std::int32_t kTickImage = 188;
constexpr FontId kBarFont = 16;
constexpr FontId kZoomLabelFont = 17;
constexpr std::uint32_t kScaleTextFlags = TextHalo | TextMiddle | TextCentreX;
// The chart rows start this far below an area's top; the zone and zoom bars map depths from
// this row of the page.
constexpr int kChartRowsBelowArea = 11;
constexpr int kBarRowOffset = 28;
// A zoom window sits this many rows below its offset.
constexpr int kOffsetLead = 10;
// Room right of a view for the depth scale.
constexpr int kScaleRoom = 25;
// Width of the amplitude strip; doubled when the ping speed is positive and the area is wider than
// 213.
constexpr int kStripWidth = 28;

// EXIT pressed this often in a row switches to the "Glowplot" page of the sonar mode.
constexpr int kExitsToGlowplot = 4;

// Left and Right move the border between two panes by this much, and leave each pane at least
// the limit wide.
constexpr int kResizeStep = 5;
constexpr int kResizeLimit = 80;

// The items the chart adds to its page menu (menu item windows, by their ids), in order, with
// their tags; "Resize Window" only when its pane can be resized.
struct ChartMenuItem {
  std::uint32_t id;
  std::uint16_t tag;
};
// Menu item id of "Resize Window", left out when the pane cannot be resized.
constexpr std::uint32_t kResizeItem = 12;
// Added to the menu in this order.
constexpr ChartMenuItem kChartMenuItems[] = {
    {1007, 200},         // Sensitivity
    {1008, 201},         // Auto Sensitivity
    {1009, 202},         // Tintmark
    {1010, 203},         // Depth Range
    {1011, 204},         // Auto Depth Range
    {1012, 205},         // Upper And Lower Limits
    {1013, 206},         // Stop Chart
    {1014, 207},         // Chart Speed
    {1006, 208},         // Depth Cursor
    {kResizeItem, 210},  // Resize Window
    {11, 209},           // Overlay Data
    {1004, 211},         // Sonar Features
    {1020, 212},         // Ping Speed
};

// Colours of the page (ColourIds).
constexpr ColourId kAreaFill = 28;
constexpr ColourId kAreaLine = 3;
constexpr ColourId kPlainFill = 6;
constexpr ColourId kBarSeparator = 4;
constexpr ColourId kScaleBar = 8;
constexpr ColourId kScaleRange = 7;
constexpr ColourId kScaleText = 2;
constexpr ColourId kHalo = 5;
constexpr ColourId kCursor = 36;
constexpr ColourId kZoneBox = 35;
constexpr ColourId kZoom2Box = 34;
constexpr ColourId kZoom4Frame = 9;
constexpr ColourId kStrip = 2;

}  // namespace

ChartPage::ChartPage(const WindowArgs& args)
    : FormWindow(args),
      id_(args.identity.id) {
  // makeViews switches to kEventsWithViews once it has made views.
  setEvents(kEventsBeforeViews);
}

// Returns an empty handle when any required port is missing, so the accessors below dereference
// their ports without checking.
SharedHandle<FormWindow> ChartPage::make(const WindowArgs& args) {
  const ScreenPorts& ports = args.ports;
  if (ports.store == nullptr || ports.graphics == nullptr || ports.events == nullptr || ports.sonar == nullptr ||
      ports.menus == nullptr) {
    return {};
  }
  return makeShared<ChartPage>(args);
}

DataStorage& ChartPage::store() const { return *ports().store; }
EventsPort& ChartPage::events() const { return *ports().events; }
SonarPort& ChartPage::sonar() const { return *ports().sonar; }
MenuPort& ChartPage::menus() const { return *ports().menus; }

// Zone adjustment always shows the base view. The zoom-and-range page always zooms its zoomed
// pane, so a stored step 0 gives 1 there.
std::int16_t ChartPage::zoomInUse() const {
  if (data_.has(chart::ChartDataOptions::kZoneAdjust)) return 0;
  if (id_ == kZoomAndRangeId) return std::max<std::int16_t>(zoom_.step, 1);
  return zoom_.step;
}

// Rows by which a zoom window can move down its zoomed image. Example: view height 100, step 2:
// 400 - 100 = 300; step 0 gives 0.
int ChartPage::maxOffset(int step) const { return viewHeight_ * (1 << step) - viewHeight_; }

// Example: offset 5 gives row 0, offset 50 gives row 40.
std::int16_t ChartPage::engineTopRow(int step) const {
  if (step <= 0) return 0;
  // The first zoomed row shown; never above the top of the base view.
  return static_cast<std::int16_t>(std::max(zoom_.offsets[static_cast<std::size_t>(step)] - kOffsetLead, 0));
}

float ChartPage::depthOfRow(int step, float row) const {
  const float span = (range_.rangeBottom - range_.rangeTop) * unitFactor_;
  // The span is the whole engine range, not its displayed share. Example: range 0..100 ft, factor
  // 1, view height 100, step 1: 200 rows of 0.5 each, so row 40 lies 20 below the top. The max
  // keeps a zero height from dividing by zero.
  return display_.top + row * span / static_cast<float>(std::max(viewHeight_ * (1 << step), 1));
}

// ---- Settings and views ----------------------------------------------------------------------

void ChartPage::refresh() {
  // Called on EventRangeChanged. Reads everything into members before any derived value is
  // computed.
  SonarPort& engine = sonar();
  options_ = engine.getSonarOptions();
  range_ = engine.getRange();
  // A damaged range record is replaced by 0 to the default bottom.
  if (!chart::usableRange(range_.rangeTop, range_.rangeBottom)) {
    range_.rangeTop = 0.0f;
    range_.rangeBottom = RangeRecord::kDefaultBottom;
  }
  simulator_ = engine.getSimulator();
  debug_ = engine.getDebugOptions();
  DataStorage& settings = store();
  // Each chart page id has its own data options record, counted from kFirstId.
  data_ = chart::readChartDataOptions(settings, static_cast<int>(id_ - kFirstId));
  zoom_ = chart::readZoomState(settings);
  keel_ = chart::readKeelOffset(settings);
  unitFactor_ = chart::readDepthUnitFactor(settings);
  depthUnit_ = chart::readDepthUnit(settings);
  zone_ = chart::readZoneDepths(settings);
  // Needs the range, keel and unit factor read above.
  display_ = chart::displayRange(range_.rangeTop, range_.rangeBottom, keel_, unitFactor_);

  // The title: the page's name with the keel offset and the simulator, shortened to the room
  // left of the icon.
  String title;
  // A running chart gets the name, the keel suffix and, in simulator mode, a bracketed simulator
  // tag; a stopped chart gets its stopped title only.
  if (range_.chartRunning != 0) {
    title = strings::kSonarChart.text(static_cast<int>(language()));
    title.append(chart::keelSuffix(keel_, unitFactor_));
    if (simulator_.on != 0) {
      title.append(String(" - ["));
      title.append(strings::kSimulatorMode.text(static_cast<int>(language())));
      title.append(String("]"));
    }
  } else {
    title = strings::kSonarChartStopped.text(static_cast<int>(language()));
  }
  std::int16_t iconWidth = 0;
  std::int16_t iconHeight = 0;
  // If the icon size cannot be read, the title gets the whole width less 10.
  if (ports().graphics->imageSize(0, kTitleIcon, iconWidth, iconHeight) != GraphicsOk) iconWidth = 0;
  setTitle(chart::shortenTitle(title, kTitleFont, frame().x2 - frame().x1 + 1 - iconWidth - 10));

  // The frame height less the 16-row title band. Example: frame rows 0..199 give 184.
  viewHeight_ = static_cast<std::int16_t>(frame().y2 - frame().y1 + 1 - 16);
  // Stored offsets may exceed the new maxima after a height change, so each is clamped to
  // 0..maxOffset.
  for (int s = 0; s < chart::ZoomState::kSteps; ++s) {
    auto& offset = zoom_.offsets[static_cast<std::size_t>(s)];
    offset = static_cast<std::int16_t>(std::clamp<int>(offset, 0, std::max(maxOffset(s), 0)));
  }
  zoom_.cursorRow = static_cast<std::int16_t>(std::clamp<int>(zoom_.cursorRow, 0, std::max(viewHeight_ - 1, 0)));
  // The base view is kept when its size still matches.
  makeViews(true);
}

void ChartPage::releaseViews() {
  // The zoomed views first: they hold their base view.
  views_[0].reset();
  views_[1].reset();
  base_.reset();
}

// Chooses the view widths and steps for this page's layout, then replaces the engine views. On any
// failed creation all views are released and hasChart_ stays false.
void ChartPage::makeViews(bool keepBase) {
  SonarPort& engine = sonar();
  const int w = frame().x2 - frame().x1 + 1;
  const int h = viewHeight_;
  int baseWidth = 0;
  int zoomedWidth = 0;
  int zoomedStep = 0;
  int baseSlot = 0;
  switch (id_) {
    case kZoomAndRangeId:
      // Zoom and range: the base view in slot 1 and a wider zoomed view, at least step 1, in slot
      // 0.
      baseWidth = w / 2 - 31;
      zoomedWidth = w / 2 - 3;
      zoomedStep = zoomInUse();
      baseSlot = 1;
      break;
    case kRangeAndZoomId:
      // Range and zoom: the base view in slot 0, a zoomed view of equal width at the stored step
      // in slot 1. The stored step may be 0.
      baseWidth = w / 2 - 31;
      zoomedWidth = baseWidth;
      zoomedStep = zoom_.step;
      baseSlot = 0;
      break;
    default:
      // Single-chart pages: 3 pixels narrower than the frame for the narrow chart or frames under
      // 160, else 31 narrower.
      baseWidth = (id_ == kNarrowChartId || w < 160) ? w - 3 : w - 31;
      zoomedWidth = baseWidth;
      zoomedStep = zoomInUse();
      break;
  }
  const bool twoViews = id_ == kZoomAndRangeId || id_ == kRangeAndZoomId;
  // Old views go before new ones are made: the engine holds four at most.
  views_[0].reset();
  views_[1].reset();
  // The base view is also dropped when its visible size no longer matches the width or height.
  if (!keepBase || (base_ && (base_->visibleWidth() != baseWidth || base_->visibleHeight() != h))) base_.reset();
  if (!base_ && h > 0 && baseWidth > 0) {
    base_ = engine.createView(static_cast<std::int16_t>(baseWidth), static_cast<std::int16_t>(h), 0, 0, 0, true);
  }
  hasChart_ = static_cast<bool>(base_);
  // A single-chart page at step 0 shows the base view alone; otherwise a zoomed view is made at
  // the top row of its stored offset.
  if (hasChart_ && (twoViews || zoomedStep > 0)) {
    SharedHandle<ChartView> zoomed = engine.createView(static_cast<std::int16_t>(zoomedWidth),
                                                       static_cast<std::int16_t>(h), static_cast<std::int16_t>(zoomedStep),
                                                       engineTopRow(zoomedStep), 0, false);
    hasChart_ = static_cast<bool>(zoomed);
    // On a single-chart page the zoomed view takes slot 0 alone; on two-view pages it takes the
    // slot the base view does not.
    views_[static_cast<std::size_t>(twoViews ? 1 - baseSlot : 0)] = zoomed;
    if (twoViews) views_[static_cast<std::size_t>(baseSlot)] = base_;
  } else if (hasChart_) {
    views_[0] = base_;
  }
  if (!hasChart_) {
    releaseViews();
    return;
  }
  // Ping reports are asked for only once there are views to draw them.
  setEvents(kEventsWithViews);
}

// Moves every zoomed view to the engine top row of its step's stored offset; base views do not
// move.
void ChartPage::applyOffsets() {
  for (const SharedHandle<ChartView>& view : views_) {
    if (view && !view->isBase()) sonar().moveView(*view, engineTopRow(view->zoomStep()));
  }
}

// Stores the step before rebuilding, so the next refresh reads the same step.
void ChartPage::zoomTo(std::int16_t step) {
  zoom_.step = step;
  chart::storeZoomState(store(), zoom_);
  makeViews(true);
  requestRedraw();
}

void ChartPage::moveZoomWindow(int step, int rows) {
  auto& offsets = zoom_.offsets;
  // Keeps the new offset within 0..maxOffset(step).
  const int moved = std::clamp(offsets[static_cast<std::size_t>(step)] + rows, 0, std::max(maxOffset(step), 0));
  offsets[static_cast<std::size_t>(step)] = static_cast<std::int16_t>(moved);
  // The other steps' windows keep covering this one.
  for (int s = 0; s < chart::ZoomState::kSteps; ++s) {
    auto& offset = offsets[static_cast<std::size_t>(s)];
    // Each step doubles the rows, so lower steps take the offset halved per step, higher steps at
    // least the offset doubled per step. Example: step 1 moved to 120 sets step 0 to at most 60,
    // step 2 to at least 240, capped at maxOffset(2).
    if (s < step) offset = static_cast<std::int16_t>(std::min<int>(offset, moved >> (step - s)));
    if (s > step) offset = static_cast<std::int16_t>(std::min(std::max<int>(offset, moved << (s - step)), maxOffset(s)));
  }
  // The engine views move first, then the state is stored and the page redrawn.
  applyOffsets();
  chart::storeZoomState(store(), zoom_);
  requestRedraw();
}

// ---- Keys ------------------------------------------------------------------------------------

void ChartPage::keyZoomIn(bool pressed) {
  if (!pressed) return;
  const std::int16_t step = zoom_.step;
  // Refused without a chart or at the top step.
  if (!hasChart_ || step >= chart::ZoomState::kMaxStep) {
    refuseOnce();
    return;
  }
  // The zoom-and-range page goes from step 0 straight to 1, its lowest step.
  zoomTo(id_ == kZoomAndRangeId && step < 1 ? std::int16_t{1} : static_cast<std::int16_t>(step + 1));
}

void ChartPage::keyZoomOut(bool pressed) {
  if (!pressed) return;
  // Zoom and range cannot go below 1, the other pages below 0.
  const std::int16_t lowest = id_ == kZoomAndRangeId ? 1 : 0;
  if (!hasChart_ || zoom_.step <= lowest) {
    refuseOnce();
    return;
  }
  zoomTo(static_cast<std::int16_t>(zoom_.step - 1));
}

void ChartPage::upDown(bool pressed, int direction) {
  // Any up or down key ends a run of EXIT presses.
  exitCount_ = 0;
  if (!pressed) {
    // Letting go resets the repeat acceleration.
    acceleration_ = kMinAcceleration;
    FormWindow::keyUp(false);  // clears the refusal of the held key
    return;
  }
  if (!hasChart_) {
    refuseOnce();
    return;
  }
  // Rows to move grow by one every four repeats of a held key, up to kMaxAcceleration / 4.
  const int rows = acceleration_ / 4;
  acceleration_ = static_cast<std::int16_t>(std::min<int>(acceleration_ + 1, kMaxAcceleration));
  const int step = zoomInUse();
  // Under automatic range the zoom window follows the depth: at step 0 the move is refused,
  // otherwise one question is opened to turn automatic range off. questionOpen_ prevents a second
  // one, and childResult handles the answer.
  if (range_.autoDepthRange != 0) {
    if (step == 0) {
      refuseOnce();
    } else if (!questionOpen_) {
      const int lang = static_cast<int>(language());
      questionOpen_ = static_cast<bool>(MessageBox::open(
          *this, strings::kQuestion.text(lang), strings::kAutoRangeZoomQuestion.text(lang), MessageBox::kQuestionIcon,
          0, true, 1, {strings::kYes.text(lang), strings::kNo.text(lang), String(), String()}));
    }
    return;
  }
  if (zoom_.cursorShown != 0) {
    // The cursor moves; at the chart's edge the zoom window moves by the overshoot instead.
    const int wanted = zoom_.cursorRow + direction * rows;
    const int kept = std::clamp(wanted, 0, viewHeight_ - 1);
    zoom_.cursorRow = static_cast<std::int16_t>(kept);
    if (wanted != kept && step > 0) {
      moveZoomWindow(step, wanted - kept);
    } else {
      chart::storeZoomState(store(), zoom_);
      requestRedraw();
    }
    return;
  }
  const std::int16_t before = zoom_.offsets[static_cast<std::size_t>(step)];
  moveZoomWindow(step, direction * rows);
  // The window was already at its limit.
  if (zoom_.offsets[static_cast<std::size_t>(step)] == before) refuseOnce();
}

void ChartPage::keyUp(bool pressed) { upDown(pressed, -1); }
void ChartPage::keyDown(bool pressed) { upDown(pressed, +1); }

// A release clears the refusal of the held key; a press moves the border by step, refused when the
// menus cannot keep each pane kResizeLimit wide.
void ChartPage::resizeKey(bool pressed, int step) {
  if (!pressed) {
    clearKeyRefused();
    return;
  }
  if (!menus().resizePanes(ownerQueue(), step, kResizeLimit)) refuseOnce();
}

void ChartPage::keyLeft(bool pressed) {
  exitCount_ = 0;
  // The arrows resize panes only while resizing is on; otherwise the form handles them.
  if (menus().paneResize()) {
    resizeKey(pressed, -kResizeStep);
    return;
  }
  FormWindow::keyLeft(pressed);
}

void ChartPage::keyRight(bool pressed) {
  exitCount_ = 0;
  if (menus().paneResize()) {
    resizeKey(pressed, kResizeStep);
    return;
  }
  FormWindow::keyRight(pressed);
}

// While the border moves, ENT or EXIT let go of ends the moving (and takes the arrows away); their
// presses do nothing. True when the key was taken so.
bool ChartPage::endResizeKey(bool pressed) {
  if (!menus().paneResize()) return false;
  if (!pressed) {
    // Resizing ends on release only, so the release of the press that opened it is not lost.
    menus().setPaneResize(false);
    requestRedraw();
  }
  return true;
}

void ChartPage::keyEnter(bool pressed) {
  if (endResizeKey(pressed)) return;
  FormWindow::keyEnter(pressed);
}

void ChartPage::addMenuItems() {
  // The resize item is offered only when the menus can resize a pane of this frame's width.
  const bool resizable = menus().canResize(frame().x2 - frame().x1 + 1, ownerQueue());
  for (const ChartMenuItem& item : kChartMenuItems) {
    if (item.id == kResizeItem && !resizable) continue;
    menus().addExtraItem(WindowIdentity{WindowCategory::MenuItem, kToolkitGroup, item.id}, item.tag);
  }
}

void ChartPage::keyExit(bool pressed) {
  if (endResizeKey(pressed)) return;
  // While the cursor is shown, releasing EXIT hides it and does not count toward the page switch.
  if (!pressed && zoom_.cursorShown != 0) {
    zoom_.cursorShown = 0;
    chart::storeZoomState(store(), zoom_);
    requestRedraw();
    return;
  }
  // The fourth EXIT in a row shows the "Glowplot" page: the flasher beside a narrow chart.
  if (!pressed && ++exitCount_ >= kExitsToGlowplot) {
    exitCount_ = 0;
    manager().setLayout(kSonarModeGroup, kGlowplotPage);
  }
  FormWindow::keyExit(pressed);
}

// Answer to the automatic range question.
void ChartPage::childResult(std::uint32_t value) {
  questionOpen_ = false;
  if (value != 1) return;  // "Yes" is the first button
  SonarPort& engine = sonar();
  RangeRecord range = engine.getRange();
  // Turns automatic range off, and fish symbols and their depths with it when they are on.
  range.autoDepthRange = 0;
  engine.setRange(range);
  SonarOptions options = engine.getSonarOptions();
  if (options.fishSymbols != 0) {
    options.fishSymbols = 0;
    options.fishDepths = 0;
    engine.setSonarOptions(options);
  }
  // The cached copies are updated so the next paint uses them without waiting for a refresh.
  range_ = range;
  options_ = options;
  requestRedraw();
}

void ChartPage::afterActivate() {
  // Up and down repeat at a shorter interval than the zoom keys.
  setKeyRepeat(KeyUp, true, 20);
  setKeyRepeat(KeyDown, true, 20);
  setKeyRepeat(KeyZoomOut, true, 200);
  setKeyRepeat(KeyZoomIn, true, 200);
}

// Frees the engine's views; only refresh or zoomTo makes them again.
void ChartPage::deactivated() { releaseViews(); }

void ChartPage::tick(std::uint32_t argument) {
  if (argument == EventRangeChanged) refresh();
}

// ---- Zoom follow -----------------------------------------------------------------------------

void ChartPage::followDepth() {
  // Needs views, a valid depth, a positive displayed span and more than one row.
  if (!hasChart_ || !depthValid_ || display_.span <= 0.0f || viewHeight_ <= 1) return;
  // Fraction of the displayed range at the depth. Example: depth 43.28 with top 0 and span 86.56
  // gives 0.5.
  const float b = (depth_ - display_.top) / display_.span;
  const int h = viewHeight_;
  const int m = h * 20 / 100;
  bool moved = false;
  for (int s = chart::ZoomState::kMaxStep; s >= 0; --s) {
    // The offset that puts the depth m rows above the window's bottom. Example: h 100, step 1,
    // fraction 0.5: 100 + 20 - 100 = 20, clamped to 0..100.
    const int target = std::clamp(roundNearest(static_cast<float>(h * (1 << s)) * b) + m - h, 0, maxOffset(s));
    auto& offset = zoom_.offsets[static_cast<std::size_t>(s)];
    // Offsets within kOffsetLead of their target stay put, so small depth changes do not move the
    // windows.
    if (std::abs(target - offset) <= kOffsetLead) continue;
    // Moves to kOffsetLead short of the target on the side it came from. Example: offset 0, target
    // 20 gives 10.
    offset = static_cast<std::int16_t>(offset > target ? target + kOffsetLead : target - kOffsetLead);
    moved = true;
  }
  if (!moved) return;
  applyOffsets();
  chart::storeZoomState(store(), zoom_);
}

// ---- Paint -----------------------------------------------------------------------------------

ChartPage::Area ChartPage::areaOf(ChartAreaPlace place) const {
  const Rect& f = frame();
  const int w = f.x2 - f.x1 + 1;
  const int h = f.y2 - f.y1 + 1;
  // Inset 3 pixels left and right, 17 below the top for the title, 3 at the bottom. Example: frame
  // 0..199 by 0..149 gives 3, 17, 196, 146.
  Area full{f.x1 + 3, f.y1 + 17, f.x1 + 3 + w - 6 - 1, f.y1 + 17 + h - 20 - 1};
  switch (place) {
    case ChartAreaPlace::LeftHalf:
      // The halves leave one column between them at left + w/2 - 4, where paint draws the
      // separator as area.left - 1 of the right half.
      full.right = full.left + w / 2 - 4 - 1;
      return full;
    case ChartAreaPlace::RightHalf:
      full.left = full.left + w / 2 - 4 + 1;
      full.right = f.x2 - 3;
      return full;
    case ChartAreaPlace::Full:
      break;
  }
  return full;
}

void ChartPage::paint() {
  if (!canvasHandle()) return;
  // An inactive page does not carry an EXIT run.
  if (!active()) exitCount_ = 0;
  const SensorReadings now = events().readings();
  // In display units below the keel reference, as display_ is.
  depth_ = (now.primaryDepth.value + keel_) * unitFactor_;
  depthValid_ = now.primaryDepth.valid != 0;
  drawFrame(true);
  // The views move before they are drawn.
  if (range_.autoDepthRange != 0) followDepth();
  Canvas& c = canvas();
  bool second = false;
  // Draws each area listed for this page id in turn; every area after the first gets a separator
  // line at its left.
  for (const ChartAreaRow& row : kChartAreas) {
    if (row.id != id_) continue;
    const Area area = areaOf(row.place);
    if (second) {
      c.setColour(SlotPen, kAreaLine);
      c.vLine(area.left - 1, area.top, area.bottom);
    }
    drawArea(row, area);
    second = true;
  }
  c.setClip(frame());
  if (debug_.showParameters()) {
    c.setColour(SlotText, kScaleText);
    c.setColour(SlotHalo, kHalo);
    drawParameterBlock(c, frame().x1, frame().y1, sonar().parameters());
  }
  const Rect& f = frame();
  // Drawn on every paint with the current blink phase.
  menus().drawResizeArrows(active(), now.blinkOn, f.x1, f.y1, f.x2 - f.x1 + 1, f.y2 - f.y1 + 1, c);
}

void ChartPage::drawArea(const ChartAreaRow& row, const Area& area) {
  Canvas& c = canvas();
  c.setClip(frame());
  c.setColour(SlotFill, kAreaFill);
  // A sunken area and a filled header strip in its top rows.
  c.box(area.left, area.top, area.right, area.bottom, BoxSunkenEmpty);
  c.box(area.left + 2, area.top + 2, area.right - 2, area.top + 12, BoxFill);
  c.setColour(SlotPen, kAreaLine);
  c.hLine(area.left - 1, area.top - 1, area.right + 1);
  c.setColour(SlotFill, kPlainFill);

  // Each area row chooses its step: the step in use, the stored step, or the base view.
  const int zoomStep = row.zoom == ChartAreaZoom::InUse ? zoomInUse() : row.zoom == ChartAreaZoom::Stored ? zoom_.step : 0;
  const int chartTop = area.top + kChartRowsBelowArea;
  const int areaWidth = area.right - area.left + 1;
  int chartRight = area.right;
  // The bars take their width from the right and move chartRight left of themselves.
  if (row.bars) drawBars(area, zoomStep, chartRight);

  const bool smallScale = id_ == kNarrowChartId || (id_ == kZoomAndRangeId && row.place == ChartAreaPlace::RightHalf);
  // Narrow scales use font 16 for all labels. Other scales use 19 for the end labels and 16 for
  // the others when unzoomed, and 17 for both when zoomed.
  const FontId fontA = smallScale ? 16 : zoomStep == 0 ? 19 : 17;
  const FontId fontB = smallScale ? 16 : zoomStep == 0 ? 16 : 17;
  // The wider of the bottom label and "0.0".
  const int scaleWidth = std::max(chart::textWidth(fontA, String::fromInt32(roundNearest(display_.bottom))),
                                  chart::textWidth(fontB, String("0.0")));

  const SharedHandle<ChartView>& view = views_[row.view];
  const int rows = std::max(0, area.bottom - chartTop + 1);
  c.setClip(area.left, chartTop, chartRight, area.bottom);
  int topRow = 0;
  int viewRows = rows;
  if (hasChart_ && view) {
    const int room = chartRight - area.left + 1;
    const int width = view->visibleWidth();
    // The view is right-aligned, leaving kScaleRoom for the scale when it fits. Example: room 200,
    // width 169: 194 <= 200, so it ends 25 left of chartRight.
    const int viewRight = width + kScaleRoom <= room ? chartRight - kScaleRoom : chartRight;
    sonar().drawView(*view, c, viewRight - width + 1, chartTop);
    topRow = view->isBase() ? 0 : view->topRow();
    // Scale and strip cover no more rows than the view has.
    viewRows = std::min(rows, static_cast<int>(view->visibleHeight()));
  } else {
    c.box(area.left + 2, chartTop, chartRight - 2, area.bottom - 2, BoxFill);
  }

  const int scaleLeft = chartRight - 2 - scaleWidth;
  // Only in areas at least 106 wide that have a chart.
  if (row.amplitudeStrip && areaWidth >= 106 && hasChart_) {
    const int stripWidth = range_.pingSpeed > 0.0f && areaWidth > 213 ? 2 * kStripWidth : kStripWidth;
    drawStrip(scaleLeft - 2, stripWidth, chartTop, viewRows, zoomStep, topRow);
  }
  drawScale(scaleLeft, chartTop, viewRows, zoomStep, topRow);

  const float span = (range_.rangeBottom - range_.rangeTop) * unitFactor_;
  // Display units per row at this step.
  const float rowDepth = viewHeight_ > 0 ? span / static_cast<float>(viewHeight_ * (1 << zoomStep)) : 0.0f;
  const float windowTop = depthOfRow(zoomStep, static_cast<float>(topRow));
  if (zoom_.cursorShown != 0 && !data_.has(chart::ChartDataOptions::kZoneAdjust) && viewHeight_ > 1) {
    const int y = chartTop + zoom_.cursorRow;
    c.setColour(SlotPen, kCursor);
    c.hLine(area.left, y, chartRight);
    c.hLine(area.left, y + 1, chartRight);
    // Scaled by h / (h - 1) so that the last row reads the window's full depth. Example: h 100,
    // one unit per row: row 99 gives windowTop + 100.
    const float depth = windowTop + static_cast<float>(zoom_.cursorRow) * rowDepth * static_cast<float>(viewHeight_) /
                                        static_cast<float>(viewHeight_ - 1);
    c.setFont(fontB);
    c.setColour(SlotText, kScaleText);
    c.setColour(SlotHalo, kHalo);
    c.drawText(area.left + 6, y - 2, String::fromFloat(depth, 1), TextHalo | TextBottom);
  }

  // The factor, e.g. "2X", with a trailing space on frames at least 160 wide.
  if (row.zoomLabel && zoomStep > 0) {
    String label = String::fromInt32(1 << zoomStep);
    label.append(String(frame().x2 - frame().x1 + 1 >= 160 ? "X " : "X"));
    c.setFont(kZoomLabelFont);
    c.setColour(SlotText, kScaleText);
    c.setColour(SlotHalo, kHalo);
    c.drawText(area.left + 6, area.bottom - 6, label, TextHalo | TextBottom);
  }

  if (row.overlays != ChartAreaOverlays::None) {
    c.setClip(area.left, chartTop, chartRight, area.bottom);
    drawChartOverlays(c, store(), events(), area.left, area.top, row.overlays == ChartAreaOverlays::WithDepth,
                      row.place != ChartAreaPlace::Full, static_cast<int>(language()));
  }
  c.setClip(frame());
}

void ChartPage::drawBars(const Area& area, int zoomStep, int& chartRight) {
  const int width = area.right - area.left + 1;
  // The zone bar also shows during zone adjustment.
  bool zone = data_.has(chart::ChartDataOptions::kZoneBar) || data_.has(chart::ChartDataOptions::kZoneAdjust);
  bool zoomBar = data_.has(chart::ChartDataOptions::kZoomBar) && hasChart_;
  // The zoom bar needs 126 pixels; with both bars under 150 the zone bar is dropped.
  if (zoomBar && width < 126) zoomBar = false;
  if (zone && zoomBar && width < 150) zone = false;
  if (!zone && !zoomBar) return;
  Canvas& c = canvas();
  const int barWidth = chart::textWidth(kBarFont, String("0")) + 10;
  const Rect& f = frame();
  const float span = (range_.rangeBottom - range_.rangeTop) * unitFactor_;
  // Depth covered by one view height at this step.
  const float windowSpan = span / static_cast<float>(1 << zoomStep);
  if (windowSpan <= 0.0f || viewHeight_ <= 0) return;
  const float windowTop = depthOfRow(zoomStep, static_cast<float>(engineTopRow(zoomStep)));
  // Clamped before it is rounded: a depth far outside the window (a damaged range) must not
  // overflow the row.
  auto rowOf = [&](float depth) {
    const float top = static_cast<float>(f.y1 + 19);
    const float bottom = static_cast<float>(f.y2 - 5);
    const float row = (depth - windowTop) * static_cast<float>(viewHeight_) / windowSpan +
                      static_cast<float>(f.y1 + kBarRowOffset);
    return std::clamp(roundNearest(std::clamp(row, top, bottom)), f.y1 + 19, f.y2 - 5);
  };
  // Bars stack leftwards from the area's right edge.
  int x = area.right;
  c.setFont(kBarFont);
  c.setColour(SlotText, kScaleText);
  c.setColour(SlotHalo, kHalo);
  FontMetrics metrics{};
  c.fontMetrics(kBarFont, metrics);
  const int line = metrics.lineHeight + 2;
  // Writes the text vertically, one character per line centred on cx.
  auto writeDown = [&](int cx, int y, const String& text) {
    for (std::int16_t i = 0; i < text.length(); ++i) {
      c.drawText(cx, y + i * line, String(text, i, i), TextCentreX | TextHalo);
    }
  };
  if (zone) {
    const int left = x - barWidth + 1;
    c.setColour(SlotFill, kPlainFill);
    c.box(left, area.top + kChartRowsBelowArea, x, area.bottom, BoxFill);
    // The zone from its upper to its lower depth, and the word written down the bar inside it
    // when it fits, else above it, else below it. The zone depths are depths below the keel, as
    // the displayed range is.
    const int y1 = rowOf(zone_.upper * unitFactor_);
    const int y2 = rowOf(zone_.lower * unitFactor_);
    // The zone box only when it spans more than 2 rows.
    if (y2 - y1 > 2) {
      c.setColour(SlotFill, kZoneBox);
      c.box(left + 1, y1, x - 1, y2, BoxThinRaised);
      c.setColour(SlotFill, kPlainFill);
    }
    const String word = strings::kZoneBarAlarm.text(static_cast<int>(language()));
    const int height = word.length() * line;
    int wordTop = y1 + 4;
    if (height > y2 - y1 - 4) wordTop = y1 - height >= f.y1 + 19 ? y1 - height : y2 + 2;
    writeDown((left + x) / 2, wordTop, word);
    // The next bar goes left of this one.
    x = left - 1;
  }
  if (zoomBar) {
    const int left = x - barWidth + 1;
    c.setColour(SlotFill, kPlainFill);
    c.box(left, area.top + kChartRowsBelowArea, x, area.bottom, BoxFill);
    // The windows of the zoom steps, the larger first; each gets its factor written down the bar
    // inside it, below the smaller window it holds when there is room, else beside it.
    int innerTop = 0;
    int innerBottom = 0;
    // Top and bottom rows of step s at 2s and 2s+1; slots 0 and 1 stay unused.
    std::array<int, 2 * (chart::ZoomState::kMaxStep + 1)> boxes{};
    for (int s = 1; s <= chart::ZoomState::kMaxStep; ++s) {
      const float top = depthOfRow(s, static_cast<float>(engineTopRow(s)));
      boxes[static_cast<std::size_t>(2 * s)] = rowOf(top);
      boxes[static_cast<std::size_t>(2 * s + 1)] = rowOf(top + span / static_cast<float>(1 << s));
    }
    for (int s = 1; s <= chart::ZoomState::kMaxStep; ++s) {
      const int y1 = boxes[static_cast<std::size_t>(2 * s)];
      const int y2 = boxes[static_cast<std::size_t>(2 * s + 1)];
      if (s == 1) {
        c.setColour(SlotFill, kZoom2Box);
        c.box(left + 1, y1, x - 1, y2, BoxThinRaised);
      } else {
        // Inside the 2X window, whose fill is as light as this frame: the 4X window is filled
        // with the bar's own colour, so that it shows there.
        c.setColour(SlotFill, kPlainFill);
        c.setColour(SlotPen, kZoom4Frame);
        c.box(left + 2, y1, x - 2, y2, BoxFramedFill);
      }
    }
    // Labels go from the innermost window outward, so each knows where the inner window and its
    // label end.
    for (int s = chart::ZoomState::kMaxStep; s >= 1; --s) {
      const int y1 = boxes[static_cast<std::size_t>(2 * s)];
      const int y2 = boxes[static_cast<std::size_t>(2 * s + 1)];
      int labelTop = y1 + 2;
      // When the inner window starts within two lines of this window's top, the label goes below
      // the inner one if there is room, else below this window, kept above the frame bottom.
      if (s < chart::ZoomState::kMaxStep && innerTop - y1 < 2 * line + 2) {
        labelTop = y2 - innerBottom >= 2 * line + 2 ? innerBottom + 2 : std::min(y2 + 2, f.y2 - 2 * line);
      } else if (y2 - y1 < 2 * line) {
        labelTop = std::min(y2 + 2, f.y2 - 2 * line);
      }
      writeDown((left + x) / 2, labelTop, String::fromInt32(1 << s));
      writeDown((left + x) / 2, labelTop + line, String("X"));
      innerTop = y1;
      // The inner extent includes its label.
      innerBottom = std::max(y2, labelTop + 2 * line);
    }
    c.setColour(SlotFill, kPlainFill);
    x = left - 1;
  }
  c.setColour(SlotPen, kBarSeparator);
  c.vLine(x, area.top + kChartRowsBelowArea, area.bottom);
  // The chart ends left of the separator.
  chartRight = x - 1;
}

void ChartPage::drawStrip(int right, int width, int chartTop, int rows, int zoomStep, int topRow) {
  const SharedHandle<ColumnDataMessage> column = events().latestColumn();
  if (!column || !column->samples || column->sampleCount == 0 || viewHeight_ <= 0) return;
  // A column from another range, compared in whole rounded units, is not drawn against this scale.
  if (roundNearest(column->rangeTop) != roundNearest(range_.rangeTop) ||
      roundNearest(column->rangeBottom) != roundNearest(range_.rangeBottom)) {
    return;
  }
  const int chartLine = column->chartLine;
  if (chartLine >= 255) return;
  // Never indexes beyond the sample array.
  const int count = std::min<int>(column->sampleCount, static_cast<int>(column->samples.size()));
  Canvas& c = canvas();
  c.setColour(SlotPen, kStrip);
  for (int r = 0; r < rows; ++r) {
    // Shifts out the zoom to get the base row, then scales it to the samples. Example: h 100, 400
    // samples: base row 50 gives index 200.
    const int baseRow = (topRow + r) >> zoomStep;
    const int index = baseRow * count / viewHeight_;
    if (index < 0 || index >= count) continue;
    const int sample = column->samples[static_cast<std::size_t>(index)];
    if (sample <= chartLine) continue;
    // Proportional to how far the sample exceeds chartLine. Example: chartLine 55, sample 155,
    // width 28: 100 * 28 / 200 = 14 pixels, drawn leftwards from right.
    const int length = (sample - chartLine) * width / (255 - chartLine);
    if (length > 0) c.hLine(right - length + 1, chartTop + r, right);
  }
}

void ChartPage::drawScale(int x, int chartTop, int rows, int zoomStep, int topRow) {
  if (rows <= 0 || viewHeight_ <= 0) return;
  const float span = (range_.rangeBottom - range_.rangeTop) * unitFactor_;
  // Written negated so that a NaN span also returns.
  if (!(span > 0.0f)) return;
  Canvas& c = canvas();
  const float rowsPerUnit = static_cast<float>(viewHeight_ * (1 << zoomStep)) / span;
  const float windowTop = depthOfRow(zoomStep, static_cast<float>(topRow));
  // Never below the displayed bottom.
  const float windowBottom = std::min(display_.bottom, windowTop + static_cast<float>(rows - 1) / rowsPerUnit);
  auto rowOf = [&](float depth) { return chartTop + roundNearest((depth - windowTop) * rowsPerUnit); };
  const bool smallScale = id_ == kNarrowChartId;
  const FontId fontA = smallScale ? 16 : zoomStep == 0 ? 19 : 17;
  const FontId fontB = smallScale ? 16 : zoomStep == 0 ? 16 : 17;
  const int width = std::max(chart::textWidth(fontA, String::fromInt32(roundNearest(display_.bottom))),
                             chart::textWidth(fontB, String("0.0")));
  const int cx = x + width / 2;
  const int lastRow = chartTop + rows - 1;

  c.setColour(SlotPen, kScaleBar);
  for (int dx = -1; dx <= 1; ++dx) c.vLine(cx + dx, chartTop, lastRow);
  c.setColour(SlotPen, kScaleRange);
  // The displayed range inside the bar, clipped to the chart rows.
  c.vLine(cx, std::max(rowOf(display_.top), chartTop), std::min(rowOf(windowBottom), lastRow));

  // A major step spans at least 39 rows. Example: 2 rows per unit gives 19.5, so the {20, 5} row.
  const chart::ScaleSteps steps = chart::stepsFor(39.0f / rowsPerUnit);
  c.setColour(SlotText, kScaleText);
  c.setColour(SlotHalo, kHalo);
  // Ticks at the minor steps between the labels.
  const float half = steps.minor / 2.0f;
  // A mark per row at most, whatever the range.
  int marks = rows;
  for (float v = static_cast<float>(roundNearest(windowTop / steps.minor) + 1) * steps.minor + 0.0001f;
       v <= windowBottom - half && marks-- > 0; v += steps.minor) {
    // No tick within half a minor step of a major step, where a label goes.
    if (std::fabs(static_cast<float>(roundNearest(v / steps.major)) * steps.major - v) <= half) continue;
    c.drawImage(cx, rowOf(v), kTickImage, true, false);
  }
  FontMetrics metrics{};
  c.fontMetrics(fontA, metrics);
  // The end labels sit inside the chart; the step labels keep a line away from them.
  const int topLabelRow = chartTop + metrics.lineHeight / 2;
  // The bottom label shows only when the window bottom falls within the chart rows.
  const bool bottomShown = rowOf(windowBottom) <= lastRow;
  const int bottomLabelRow = std::min(rowOf(windowBottom), lastRow - metrics.lineHeight / 2);
  c.setFont(fontB);
  marks = rows;
  for (float v = static_cast<float>(roundNearest(windowTop / steps.major) + 1) * steps.major + 0.0001f;
       v <= windowBottom && marks-- > 0; v += steps.major) {
    const int y = rowOf(v);
    // Step labels within a line of an end label are skipped.
    if (y - topLabelRow < metrics.lineHeight || (bottomShown && bottomLabelRow - y < metrics.lineHeight)) continue;
    if (y > lastRow) break;
    // One decimal for major steps below 1.
    const String label = steps.major < 1.0f ? String::fromFloat(v, 1) : String::fromInt32(roundNearest(v));
    c.drawText(cx, y, label, kScaleTextFlags);
  }
  c.setFont(fontA);
  c.drawText(cx, topLabelRow, chart::rangeLabel(windowTop), kScaleTextFlags);
  if (bottomShown) c.drawText(cx, bottomLabelRow, chart::rangeLabel(windowBottom), kScaleTextFlags);
}

}  // namespace r50

/*
 * A pane that paints the digital depth and the water temperature in a sunken value area. refresh
 * caches the keel offset, depth unit, unit factor and Fahrenheit choice from the store, and tick
 * reloads them only on a range change. paint takes fresh readings from the event generator every
 * time. It lays out the unit in the bottom right, the depth centred above the unit line and the
 * temperature at the bottom left.
 */
#include "pages/chart/DepthBox.h"

#include <algorithm>

#include "graphics/DrawingStyle.h"
#include "graphics/TextFlags.h"
#include "graphics/strings/LanguageStrings.h"
#include "pages/chart/ChartDisplay.h"
#include "pages/chart/ChartSettings.h"
#include "services/EventGeneratorMessages.h"
#include "services/EventsPort.h"

namespace r50 {

namespace {

// Ping reports (a new depth comes with each), the blink phase, and the range change.
constexpr std::uint32_t kEvents[] = {EventPing, EventBlink, EventRangeChanged};
constexpr FontId kValueFont = 19;
constexpr FontId kUnitFont = 3;
constexpr FontId kTemperatureFont = 10;
constexpr ColourId kValueArea = 6;
constexpr ColourId kText = 2;
constexpr char kDegree[] = "\xB0";

}  // namespace

DepthBox::DepthBox(const WindowArgs& args)
    : FormWindow(args) {
  // These are the events the window registers for; tick receives their identifiers.
  setEvents(kEvents);
  setTitle(strings::kDepth.text(static_cast<int>(args.language)));
}

SharedHandle<FormWindow> DepthBox::make(const WindowArgs& args) {
  // refresh and paint dereference both ports without checking them, so no box is built without
  // them.
  if (args.ports.store == nullptr || args.ports.events == nullptr) return {};
  return makeShared<DepthBox>(args);
}

void DepthBox::refresh() {
  DataStorage& store = *ports().store;
  keel_ = chart::readKeelOffset(store);
  depthUnit_ = chart::readDepthUnit(store);
  unitFactor_ = chart::readDepthUnitFactor(store);
  fahrenheit_ = chart::readFahrenheit(store);
}

void DepthBox::tick(std::uint32_t argument) {
  // Ping and blink events pass through without touching the cached settings.
  if (argument == EventRangeChanged) refresh();
}

void DepthBox::paint() {
  if (!canvasHandle()) return;
  const SensorReadings now = ports().events->readings();
  const SensorValue& depth = now.primaryDepth;
  const SensorValue& temperature = now.triple[0];
  const bool blinkOn = now.blinkOn;
  drawFrame(true);
  Canvas& c = canvas();
  const Rect& f = frame();
  // The value area is inset 3 pixels on the sides and bottom and 17 rows from the top of the
  // frame.
  const Rect area{static_cast<std::int16_t>(f.x1 + 3), static_cast<std::int16_t>(f.y1 + 17),
                  static_cast<std::int16_t>(f.x2 - 3), static_cast<std::int16_t>(f.y2 - 3)};
  // A frame too small for the area gets only its frame drawn.
  if (area.x2 <= area.x1 || area.y2 <= area.y1) return;
  c.setColour(SlotFill, kValueArea);
  c.box(area, BoxSunken);
  // The clip sits 2 pixels inside the sunken border so the text cannot draw over it.
  c.setClip(area.x1 + 2, area.y1 + 2, area.x2 - 2, area.y2 - 2);
  c.setColour(SlotText, kText);
  const int lang = static_cast<int>(language());

  const String unit = strings::kDepthUnits[static_cast<std::size_t>(depthUnit_)].text(lang);
  const int unitWidth = chart::textWidth(kUnitFont, unit);
  FontMetrics unitMetrics{};
  c.fontMetrics(kUnitFont, unitMetrics);
  // The unit line's top also serves as the temperature's line and as the lower bound for centring
  // the depth.
  const int unitTop = area.y2 - 3 - unitMetrics.lineHeight;
  c.setFont(kUnitFont);
  c.drawText(area.x2 - 3 - unitWidth, unitTop, unit, TextAboveDescent);

  // The depth in the room the box gives: as many digits as fit, one decimal while it fits.
  if (depth.valid != 0 || blinkOn) {
    const int room = area.x2 - area.x1 - 6;
    const int digitWidth = std::max(chart::textWidth(kValueFont, String("0")), 1);
    // The number of digits allowed is the room divided by a digit's width, clamped to 2..6. A
    // 70-pixel room with 12-pixel digits gives 5.
    const auto width = static_cast<std::int16_t>(std::clamp(room / digitWidth, 2, 6));
    // The keel offset is added in feet before the factor converts the sum to the display unit.
    const String value = String::fromNumberFitting((depth.value + keel_) * unitFactor_, width, 1);
    c.setFont(kValueFont);
    // The depth is centred horizontally and halfway between the area's top and the unit line.
    c.drawText((area.x1 + area.x2) / 2, (area.y1 + unitTop) / 2, value, TextCentreX | TextCentreY);
  }

  // The water temperature in the bottom left corner.
  if (temperature.valid != 0 || blinkOn) {
    // Celsius is converted to Fahrenheit when chosen: 20 gives 20 × 1.8 + 32 = 68.
    const float t = fahrenheit_ ? temperature.value * 1.8f + 32.0f : temperature.value;
    String text = String::fromFloat(t, 1);
    text.append(String(kDegree));
    c.setFont(kTemperatureFont);
    c.drawText(area.x1 + 4, unitTop, text, TextAboveDescent);
  }
  // The clip is restored to the whole frame for later drawing.
  c.setClip(f);
}

}  // namespace r50

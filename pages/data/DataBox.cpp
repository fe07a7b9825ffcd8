#include "pages/data/DataBox.h"

#include <algorithm>

#include "graphics/ColourSlot.h"
#include "graphics/TextFlags.h"
#include "graphics/TextMeasure.h"
#include "graphics/strings/DataStrings.h"
#include "pages/data/UnitFormatter.h"
#include "services/EventGeneratorMessages.h"

namespace r50 {

namespace {

// Ping reports (new values come with each) and the blink phase (also the voltage's pace: it is
// taken once a second).
constexpr std::uint32_t kEvents[] = {EventPing, EventBlink};
constexpr ColourId kValueArea = 6;
constexpr ColourId kText = 2;
// The caption is fitted to the box width less this.
constexpr int kCaptionMargin = 5;
// Rows of a box that are not the caption's: the frame and the value area with the value's font.
constexpr int kValueRoom = 3 + 2 + 27 + 3;
// The caption band is at least as high as a window's title.
constexpr int kTitleRows = 13;

int widthOf(FontId font, const String& text) {
  const BitmapFont* f = fontOf(font);
  return f != nullptr && !text.isEmpty() ? measureText(*f, text).width : 0;
}

// The unit a box writes for its kind: the speed and distance choice for speeds and distances,
// the temperature choice for temperatures, the depth choice for depths, the one entry of the
// voltage's table.
String boxUnit(UnitKind kind, const UnitsRecord& units, int language) {
  if (kind == UnitKind::Temperature) {
    return strings::kTemperatureUnits[std::min<std::size_t>(units.temperature, 1)].text(language);
  }
  return unitText(kind, units, language);
}

}  // namespace

DataBox::DataBox(const WindowArgs& args)
    : FormWindow(args),
      item_(dataItemOfBox(args.identity.id)) {
  if (item_ == nullptr) item_ = &kDataItems[0];
  setEvents(kEvents);
}

SharedHandle<FormWindow> DataBox::make(const WindowArgs& args) {
  if (dataItemOfBox(args.identity.id) == nullptr || args.ports.store == nullptr || args.ports.events == nullptr) {
    return {};
  }
  return makeShared<DataBox>(args);
}

void DataBox::afterCreate() {
  const String name = item_->name->text(static_cast<int>(language()));
  const int width = frame().x2 - frame().x1 + 1;
  const int height = frame().y2 - frame().y1 + 1;
  // The caption may take the rows the value area does not need.
  FittedText fitted;
  if (fitText(kDataBoxStyle.captionFont, name, width - kCaptionMargin, height - kValueRoom,
              fitted) == 0) {
    caption_ = fitted.text;
    captionFont_ = fitted.font;
  } else {
    caption_ = name;
    captionFont_ = kDataBoxStyle.captionFont;
  }
}

void DataBox::refresh() {
  units_ = readUnitsRecord(*ports().store);
  unit_ = boxUnit(item_->kind, units_, static_cast<int>(language()));
}

void DataBox::paint() {
  paintWith(readDataSnapshot(*ports().events));
}

void DataBox::paintWith(const DataSnapshot& values) {
  if (!canvasHandle()) return;
  DataValue value = values[item_->number];
  if (item_->number == ItemWaterDistance) value.valid = values[ItemWaterSpeed].valid;

  drawFrame(true);
  Canvas& c = canvas();
  const Rect& f = frame();

  // The caption heads the box like a title, on as many lines as it takes.
  const BitmapFont* captionFont = fontOf(captionFont_);
  const int captionHeight = captionFont != nullptr ? measureText(*captionFont, caption_).height : 0;
  const int captionBottom = f.y1 + 2 + std::max(captionHeight, kTitleRows);
  c.setClip(f.x1 + 3, f.y1 + 3, f.x2 - 2, std::min<int>(captionBottom, f.y2 - 3));
  // The band and text colours of a window title in the same paint state.
  int style = active() ? BoxFillAlternate : BoxFillAlternate2;
  std::uint32_t flags = active() ? TextColourSlot : TextColourSlot | TextColourSecond;
  if (titleAlternate()) {
    style = titleHighlight() ? BoxFillAlternate : BoxFill;
    flags = titleHighlight() ? std::uint32_t{TextColourSlot} : 0u;
  }
  c.box(f.x1 + 3, f.y1 + 3, f.x2 - 3, captionBottom, style);
  c.setFont(captionFont_);
  // A caption lower than a title sits in the middle of the band.
  const int captionTop = f.y1 + 3 + std::max(0, kTitleRows - captionHeight) / 2;
  c.drawText(f.x1 + 3, captionTop, caption_, flags);
  c.setClip(f);

  const Rect area{static_cast<std::int16_t>(f.x1 + 3), static_cast<std::int16_t>(captionBottom + 2),
                  static_cast<std::int16_t>(f.x2 - 3), static_cast<std::int16_t>(f.y2 - 3)};
  if (area.x2 <= area.x1 || area.y2 <= area.y1) return;
  c.setColour(SlotFill, kValueArea);
  c.box(area, kDataBoxStyle.valueBox);
  c.setClip(area.x1 + 2, area.y1 + 2, area.x2 - 2, area.y2 - 2);
  c.setColour(SlotText, kText);

  // The value right-aligned before the unit, both on one baseline low in the area: the value's
  // capitals centred in it.
  FontMetrics valueMetrics{};
  c.fontMetrics(kDataBoxStyle.valueFont, valueMetrics);
  const int baseline = (area.y1 + area.y2 + valueMetrics.ascent) / 2;
  const int unitWidth = widthOf(kDataBoxStyle.unitFont, unit_);
  const int unitLeft = area.x2 - 3 - unitWidth;
  c.setFont(kDataBoxStyle.unitFont);
  c.drawText(unitLeft, baseline, unit_, TextCapitalsBottom);

  const bool shown = value.valid || values.blinkOn || item_->number == ItemVoltage;
  if (shown) {
    const int valueRight = unit_.isEmpty() ? area.x2 - 4 : unitLeft - 3;
    // As many characters as the room before the unit takes in digits.
    const int digit = std::max(widthOf(kDataBoxStyle.valueFont, String("0")), 1);
    const int width = std::clamp((valueRight - area.x1 - 3) / digit, 3, 5);
    const FormattedValue text =
        formatValue(item_->kind, value.value, true, units_, static_cast<int>(language()),
                    FormatOptions{false, item_->kind == UnitKind::Temperature ? 0 : width});
    c.setFont(kDataBoxStyle.valueFont);
    c.drawText(valueRight, baseline, text.value, TextRight | TextCapitalsBottom);
  }
  c.setClip(f);
}

}  // namespace r50

/*
 * Draws one overlay line. It looks the entry's item up, picks the value font of its size, formats
 * the live value with the user's units, then writes the value, unit and optional short name on one
 * baseline. It advances the caller's y so that consecutive calls stack lines into a column.
 */
#include "pages/data/DataLine.h"

#include <algorithm>

#include "graphics/TextFlags.h"
#include "graphics/TextMeasure.h"
#include "pages/data/UnitFormatter.h"

namespace r50 {

namespace {

// Zero for an unknown font or empty text, so a missing unit adds no width.
int widthOf(FontId font, const String& text) {
  const BitmapFont* f = fontOf(font);
  return f != nullptr && !text.isEmpty() ? measureText(*f, text).width : 0;
}

}  // namespace

void DataLine::draw(Canvas& canvas, int x, int& y, const OverlaySet::Entry& entry,
                    const DataSnapshot& values, const UnitsRecord& units, int language) const {
  const DataItem* item = dataItem(entry.item);
  if (item == nullptr) return;
  // Sizes beyond the last (large) use the large font.
  const FontId valueFont = kDataSizeFonts[std::min<std::size_t>(entry.size, kDataSizeCount - 1)];
  FontMetrics metrics{};
  canvas.fontMetrics(valueFont, metrics);
  const bool down = direction == Direction::Down;

  const bool secondary = secondaryDepth && item->number == ItemDepth;
  const DataValue& value = secondary ? values.secondaryDepth : values[item->number];
  FormattedValue text;
  // While blinkOn, an invalid value is formatted as if valid, showing its last reading instead of
  // the placeholder; otherwise the text stays empty and nothing is drawn.
  if (value.valid || blinkOn) text = formatValue(item->kind, value.value, true, units, language);

  // Down, the baseline goes an ascent below y; up, it sits 6 above. With ascent 14, down from y=10
  // the text is at 24 and y ends at 30; up from 100 it is at 94 and y ends at 80.
  y += down ? metrics.ascent : -kDataLineSpacing;
  if (!text.value.isEmpty()) {
    const std::uint32_t flags = TextHalo | (down ? TextCapitalsBottom : TextBottom);
    const bool named = item->shortName != nullptr && !secondary &&
                       (!temperatureNamesOnly || item->kind == UnitKind::Temperature);
    const String name = named ? item->shortName->text(language) : String();
    const int valueWidth = widthOf(valueFont, text.value);
    const int unitWidth = widthOf(kDataLineUnitFont, text.unit);
    canvas.setFont(valueFont);
    canvas.drawText(x, y, text.value, rightAligned ? flags | TextRight : flags);
    // Right-aligned, the value ends at x, so the unit starts just after x rather than after the
    // value's width.
    const int after = rightAligned ? x : x + valueWidth;
    canvas.setFont(kDataLineUnitFont);
    canvas.drawText(after + kDataLineUnitGap, y, text.unit, flags);
    if (!name.isEmpty()) canvas.drawText(after + unitWidth + kDataLineNameGap, y, name, flags);
  }
  y += down ? kDataLineSpacing : -metrics.ascent;
}

}  // namespace r50

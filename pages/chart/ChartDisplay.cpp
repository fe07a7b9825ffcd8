/*
 * Depth-range helpers shared by the sonar displays: scale step choice, the displayed range derived
 * from the engine range, range checks, keel and range labels, and title shortening by measured
 * pixel width.
 */
#include "pages/chart/ChartDisplay.h"

#include <cmath>

#include "foundation/Numeric.h"
#include "graphics/TextMeasure.h"

namespace r50::chart {

ScaleSteps stepsFor(float depth) {
  for (const ScaleSteps& steps : kScaleSteps) {
    if (steps.major >= depth) return steps;
  }
  // A depth beyond every major step, e.g. 20000, gets the last row {10000, 2000}.
  return kScaleSteps.back();
}

DisplayRange displayRange(float rangeTop, float rangeBottom, float keelOffset, float unitFactor) {
  DisplayRange range;
  range.top = (rangeTop + keelOffset) * unitFactor;
  // Example: engine range 0..100 ft, keel 0, factor 1 gives top 0, bottom 86.5625, span 86.5625.
  range.bottom = (rangeTop + (rangeBottom - rangeTop) * kDisplayedShare + keelOffset) * unitFactor;
  range.span = range.bottom - range.top;
  return range;
}

bool usableRange(float rangeTop, float rangeBottom) {
  return std::isfinite(rangeTop) && std::isfinite(rangeBottom) && rangeTop < rangeBottom && rangeBottom <= 10000.0f;
}

String keelSuffix(float keelOffset, float unitFactor) {
  if (keelOffset == 0.0f) return String();
  String suffix(keelOffset > 0.0f ? " (K+" : " (K");
  suffix.append(String::fromFloat(keelOffset * unitFactor, 1));
  suffix.append(String(")"));
  return suffix;
}

int textWidth(FontId font, const String& text) {
  const BitmapFont* bitmapFont = fontOf(font);
  return bitmapFont != nullptr ? measureText(*bitmapFont, text).width : 0;
}

String shortenTitle(const String& title, FontId font, int room) {
  if (textWidth(font, title) <= room) return title;
  // May be negative when the room is narrower than "... "; the loop then empties the title, and
  // the result is "..." alone.
  const int fit = room - textWidth(font, String("... "));
  String shortened = title;
  while (shortened.length() > 0 && textWidth(font, shortened) > fit) {
    // Each pass drops the last character and measures again.
    shortened.erase(static_cast<std::int16_t>(shortened.length() - 1), shortened.length());
  }
  shortened.append(String("..."));
  return shortened;
}

String rangeLabel(float value) {
  // Example: 2.5 gives 0.5 / 2.5 = 0.2, so "2.5"; 12.5 gives 0.04, so the rounded whole number.
  // Zero takes the whole-number path, which avoids the division.
  if (value != 0.0f && std::fmod(value, 1.0f) / value > 0.1f) return String::fromFloat(value, 1);
  return String::fromInt32(roundNearest(value));
}

}  // namespace r50::chart

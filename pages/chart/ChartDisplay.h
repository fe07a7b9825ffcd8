#pragma once

#include <array>
#include <cstdint>

#include "foundation/String.h"
#include "graphics/FontTable.h"

namespace r50 {

// What the sonar displays (the chart and the flasher) share about the depth range they show.
namespace chart {

// The engine covers more than the user chose: the displayed range is this share of the engine
// range, and the engine range this multiple of the displayed one.
inline constexpr float kDisplayedShare = 0.865625f;
inline constexpr float kEngineFactor = 1.1552347f;

// Steps of a depth scale: labels at the major step, ticks at the minor one.
struct ScaleSteps {
  float major;
  float minor;
};
inline constexpr std::array<ScaleSteps, 16> kScaleSteps = {{
    {0.1f, 0.02f}, {0.2f, 0.05f}, {0.5f, 0.1f}, {1.0f, 0.2f}, {2.0f, 0.5f}, {5.0f, 1.0f},
    {10.0f, 2.0f}, {20.0f, 5.0f}, {50.0f, 10.0f}, {100.0f, 20.0f}, {200.0f, 50.0f}, {500.0f, 100.0f},
    {1000.0f, 200.0f}, {2000.0f, 500.0f}, {5000.0f, 1000.0f}, {10000.0f, 2000.0f},
}};

// The first row whose major step is at least `depth`, or the last row.
ScaleSteps stepsFor(float depth);

// The range a display shows, in display units.
struct DisplayRange {
  float top = 0.0f;
  float bottom = 0.0f;
  float span = 0.0f;
};
// From the engine range (feet), the keel offset (feet) and the unit factor (display units per
// foot): the top moves by the keel offset, the bottom is the displayed share of the engine range.
DisplayRange displayRange(float rangeTop, float rangeBottom, float keelOffset, float unitFactor);

// A range the displays can draw: finite, with top < bottom <= 10000 feet. Any other (a damaged
// record) is shown as the default range instead.
bool usableRange(float rangeTop, float rangeBottom);

// " (K+1.5)" or " (K-0.5)" for the keel offset in display units; empty for an offset of 0.
String keelSuffix(float keelOffset, float unitFactor);

// A title that fits `room` pixels in `font`: characters come off its end until it is no wider
// than the room less "... ", then "..." follows.
String shortenTitle(const String& title, FontId font, int room);

// A depth scale end label: one decimal when the fraction exceeds a tenth of the value, else the
// whole number.
String rangeLabel(float value);

// The width of a text in a font (0 for an unknown font).
int textWidth(FontId font, const String& text);

}  // namespace chart
}  // namespace r50

#pragma once

#include "sonar/SonarPort.h"

namespace r50 {

class Canvas;

// The sonar engine's live signal state written over the chart for a technician, under the names
// the engine's processing uses: one "Name = value" per line in font 3 with a halo, lines 10 rows
// apart from (left + 10, top + 70), two values on the right at left + 60. Integers are written
// whole, the three depths with two decimals.
void drawParameterBlock(Canvas& canvas, int left, int top, const SonarParameters& parameters);

}  // namespace r50

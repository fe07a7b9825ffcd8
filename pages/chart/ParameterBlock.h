#pragma once

namespace r50 {

class Canvas;
class SonarEngine;

// The sonar engine's live signal state written over the chart for a technician, under the names
// the engine's processing uses: one "Name = value" per line in font 3 with a halo, lines 10 rows
// apart from (left + 10, top + 70), two values on the right at left + 60. Integers are written
// whole, the three depths with two decimals. The values are read as they are, without the engine's
// lock: a line may show a value one ping newer than the one above it.
void drawParameterBlock(Canvas& canvas, int left, int top, SonarEngine& engine);

}  // namespace r50

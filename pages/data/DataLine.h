#pragma once

#include <cstdint>

#include "graphics/Canvas.h"
#include "graphics/FontTable.h"
#include "pages/data/DataItem.h"
#include "pages/data/OverlaySet.h"
#include "pages/data/UnitsRecord.h"

namespace r50 {

// The value fonts of the overlay sizes (small, medium, large); the unit and the short name are
// written in kDataLineUnitFont.
inline constexpr FontId kDataSizeFonts[kDataSizeCount] = {19, 21, 23};
inline constexpr FontId kDataLineUnitFont = 10;
// Room between the value and the unit, and between the unit and the short name.
inline constexpr int kDataLineUnitGap = 4;
inline constexpr int kDataLineNameGap = 8;
// Room between two lines of a column.
inline constexpr int kDataLineSpacing = 6;

// One data item drawn as a line of a column: the value in the font of its size, its unit and
// its short name after it, with a halo so that it reads over the chart. The column it belongs to
// sets its direction, alignment and switches; the blink phase is copied in before each drawing.
class DataLine {
 public:
  enum class Direction : std::uint8_t { Down, Up };

  Direction direction = Direction::Down;
  // The value's right edge at x, unit and short name after it.
  bool rightAligned = false;
  // The depth item shows the secondary depth, without its short name.
  bool secondaryDepth = false;
  // Short names only for the temperatures (the others tell themselves apart by their unit).
  bool temperatureNamesOnly = false;
  bool blinkOn = false;

  // Draws one item at the column's running position (x, y) and moves y past it: down by the
  // value font's ascent and 6, or up by 6 and the ascent. A value that is not valid shows (its
  // last reading) only in the blink phase's on half, so it blinks; in the off half nothing is
  // drawn but the room is kept. The canvas's text and halo colours are used as they are set.
  void draw(Canvas& canvas, int x, int& y, const OverlaySet::Entry& entry,
            const DataSnapshot& values, const UnitsRecord& units, int language) const;
};

}  // namespace r50

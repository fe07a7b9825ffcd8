#pragma once

#include <cstdint>

#include "foundation/String.h"
#include "pages/data/DataItem.h"
#include "pages/data/UnitsRecord.h"

namespace r50 {

// A value as it is shown: its text and the unit written after it.
struct FormattedValue {
  String value;
  String unit;
};

struct FormatOptions {
  // A distance below a tenth of its unit is shown in feet or metres instead.
  bool smallDistance = false;
  // 0: the kind's own field (4 characters for distances and depths, 3 for speeds, the plain
  // text for voltages). 3, 4 or 5: the width of the field the value must fit, as a data box gives
  // it, for distances, speeds, voltages and depths.
  int width = 0;
};

// Converts a value kept in the unit's own units (nautical miles, knots, degrees Celsius, volts,
// feet) into the units of the units record and formats it for its kind, in the language given.
// A value that is not valid gets the kind's placeholder text ("---.-", "---", "---" with the
// degree sign, "--.-"), with the unit all the same.
FormattedValue formatValue(UnitKind kind, double value, bool valid, const UnitsRecord& units,
                           int language, const FormatOptions& options = {});

// The unit text of a kind by the units record (none for temperatures).
String unitText(UnitKind kind, const UnitsRecord& units, int language);

}  // namespace r50

/*
 * Turns values kept in fixed base units into display text in the user's chosen units. The value is
 * converted with per-choice factor tables, then written to a field width, with the unit text
 * picked from localized string tables. Out-of-range choices in the units record are clamped to the
 * last entry before indexing. An invalid value gets a kind-specific placeholder but still its
 * unit.
 */
#include "pages/data/UnitFormatter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/strings/DataStrings.h"
#include "graphics/strings/LanguageStrings.h"

namespace r50 {

namespace {

// Per speed and distance choice (statute, nautical, metric): units per nautical mile or knot,
// and feet or metres per nautical mile.
constexpr double kDistanceFactors[] = {1.15078, 1.0, 1.852};
// Feet or metres per nautical mile, for the small-distance view; statute and nautical both use
// feet.
constexpr double kSmallFactors[] = {6076.1184, 6076.1184, 1852.0009};
constexpr double kDepthFactors[] = {1.0, 1.0 / 6.0, 0.3048};
constexpr char kDegree[] = "\xB0";

// Clamps a stored choice to the last table entry, so 7 selects index 2 of three.
std::size_t choice(std::uint16_t value, std::size_t count) {
  return std::min<std::size_t>(value, count - 1);
}

// The whole number nearest to the value, halves away from zero.
String integerText(double value) {
  constexpr double kLimit = std::numeric_limits<std::int32_t>::max();
  // NaN becomes 0 and values beyond the 32-bit range are clamped before rounding, so the cast
  // cannot overflow.
  const double rounded = std::round(std::isnan(value) ? 0.0 : std::clamp(value, -kLimit, kLimit));
  return String::fromInt32(static_cast<std::int32_t>(rounded));
}

String withDegree(String text) {
  text.append(String(kDegree));
  return text;
}

// A width of 0 falls back to the kind's own field width.
String fitted(double value, int width, int ownWidth, int decimals) {
  return String::fromNumberFitting(value, static_cast<std::int16_t>(width != 0 ? width : ownWidth),
                                   static_cast<std::int16_t>(decimals));
}

}  // namespace

String unitText(UnitKind kind, const UnitsRecord& units, int language) {
  const std::size_t sd = choice(units.speedDistance, 3);
  switch (kind) {
    case UnitKind::Distance:
      return strings::kDistanceUnits[sd].text(language);
    case UnitKind::SmallDistance:
      return strings::kSmallDistanceUnits[sd].text(language);
    case UnitKind::Speed:
      return strings::kSpeedUnits[sd].text(language);
    case UnitKind::Temperature:
      return String();
    case UnitKind::Voltage:
      return strings::kVolts.text(language);
    case UnitKind::Depth:
      return strings::kDepthUnits[choice(units.depth, 3)].text(language);
  }
  return String();
}

FormattedValue formatValue(UnitKind kind, double value, bool valid, const UnitsRecord& units,
                           int language, const FormatOptions& options) {
  const std::size_t sd = choice(units.speedDistance, 3);
  FormattedValue out{String(), unitText(kind, units, language)};
  // The unit has already been filled in, so placeholders are shown with it.
  if (!valid) {
    switch (kind) {
      case UnitKind::Distance:
      case UnitKind::SmallDistance:
        out.value = String("---.-");
        break;
      case UnitKind::Speed:
        out.value = String("---");
        break;
      case UnitKind::Temperature:
        out.value = withDegree(String("---"));
        break;
      case UnitKind::Voltage:
      case UnitKind::Depth:
        out.value = String("--.-");
        break;
    }
    return out;
  }
  switch (kind) {
    case UnitKind::Distance: {
      const double d = value * kDistanceFactors[sd];
      // The test uses the converted value: 0.05 nautical miles with the nautical choice gives d =
      // 0.05, so it is shown as 0.05 * 6076.1184 ≈ 303.8, rounded to 304, with the small-distance
      // unit.
      if (options.smallDistance && d > -0.1 && d < 0.1) {
        out.value = integerText(value * kSmallFactors[sd]);
        out.unit = unitText(UnitKind::SmallDistance, units, language);
      } else {
        out.value = fitted(d, options.width, 4, 2);
      }
      break;
    }
    case UnitKind::SmallDistance:
      out.value = integerText(value * kSmallFactors[sd]);
      break;
    case UnitKind::Speed:
      out.value = fitted(value * kDistanceFactors[sd], options.width, 3, 1);
      break;
    case UnitKind::Temperature: {
      // Fahrenheit is the stored default choice 0; 20 °C shows as 68.0.
      const double t = units.fahrenheit() ? value * 1.8 + 32.0 : value;
      out.value = withDegree(String::fromDouble(t, 1));
      break;
    }
    case UnitKind::Voltage:
      // Voltages have no field width of their own, so without one they are plain text with one
      // decimal.
      out.value =
          options.width != 0 ? fitted(value, options.width, 0, 1) : String::fromDouble(value, 1);
      break;
    case UnitKind::Depth:
      // Depth in feet times 1, 1/6 for fathoms or 0.3048 for metres: 10 ft shows as 3.048 metres,
      // fitted with one decimal.
      out.value = fitted(value * kDepthFactors[choice(units.depth, 3)], options.width, 4, 1);
      break;
  }
  return out;
}

}  // namespace r50

// The unit-kind formatter over its kinds and the choices of the units record: factors, fields,
// the switch to feet or metres for a tiny distance, rounding half away from zero, the degree
// sign, and the placeholder texts of values that are not valid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/data/UnitFormatter.h"

namespace r50 {
namespace {

std::string plain(const String& text) {
  std::string out;
  for (const TextCell cell : text.cells()) out += static_cast<char>(cell.code);
  return out;
}

UnitsRecord units(std::uint16_t speedDistance, std::uint16_t temperature, std::uint16_t depth) {
  UnitsRecord u;
  u.speedDistance = speedDistance;
  u.temperature = temperature;
  u.depth = depth;
  return u;
}

TEST(UnitFormatter, FormatsEveryKindInEveryChoice) {
  struct Case {
    UnitKind kind;
    UnitsRecord units;
    double value;
    bool small;
    const char* text;
    const char* unit;
  };
  const std::vector<Case> cases = {
      // Distances: nautical miles converted, four characters with up to two decimals.
      {UnitKind::Distance, units(1, 0, 0), 1.234, false, "1.23", "nm"},
      {UnitKind::Distance, units(0, 0, 0), 10.0, false, "11.51", "mi"},
      {UnitKind::Distance, units(2, 0, 0), 100.0, false, "185.2", "km"},
      {UnitKind::Distance, units(1, 0, 0), 20000.0, false, "9999", "nm"},
      // A distance below a tenth of its unit in feet or metres where that is allowed...
      {UnitKind::Distance, units(1, 0, 0), 0.05, true, "304", "ft"},
      {UnitKind::Distance, units(0, 0, 0), 0.05, true, "304", "ft"},
      {UnitKind::Distance, units(2, 0, 0), 0.05, true, "93", "m"},
      // ...judged after the conversion: 0.09 nm are 0.1036 statute miles,
      {UnitKind::Distance, units(0, 0, 0), 0.09, true, "0.10", "mi"},
      // and never where it is not allowed.
      {UnitKind::Distance, units(1, 0, 0), 0.05, false, "0.05", "nm"},
      // Small distances round half away from zero, below zero as well.
      {UnitKind::SmallDistance, units(0, 0, 0), 0.5, false, "3038", "ft"},
      {UnitKind::SmallDistance, units(2, 0, 0), 1.0, false, "1852", "m"},
      {UnitKind::SmallDistance, units(1, 0, 0), -0.05, false, "-304", "ft"},
      // Speeds: three characters, one decimal while it fits.
      {UnitKind::Speed, units(0, 0, 0), 10.0, false, "11.5", "mph"},
      {UnitKind::Speed, units(1, 0, 0), 2.25, false, "2.3", "kn"},
      {UnitKind::Speed, units(2, 0, 0), 60.0, false, "111", "kph"},
      // Temperatures: one decimal and the degree sign, no unit.
      {UnitKind::Temperature, units(0, 0, 0), 20.0, false, "68.0\xB0", ""},
      {UnitKind::Temperature, units(0, 1, 0), 18.5, false, "18.5\xB0", ""},
      {UnitKind::Temperature, units(0, 1, 0), -3.25, false, "-3.3\xB0", ""},
      // Voltage: volts with one decimal.
      {UnitKind::Voltage, units(0, 0, 0), 12.25, false, "12.3", "V"},
      // Depths: feet converted, four characters with one decimal while it fits.
      {UnitKind::Depth, units(0, 0, 0), 42.5, false, "42.5", "ft"},
      {UnitKind::Depth, units(0, 0, 1), 60.0, false, "10.0", "fa"},
      {UnitKind::Depth, units(0, 0, 2), 42.5, false, "13.0", "m"},
      {UnitKind::Depth, units(0, 0, 0), 1234.56, false, "1235", "ft"},
  };
  for (const Case& c : cases) {
    const FormattedValue out =
        formatValue(c.kind, c.value, true, c.units, 0, FormatOptions{c.small, 0});
    EXPECT_EQ(plain(out.value), c.text) << "kind " << int(c.kind) << " value " << c.value;
    EXPECT_EQ(plain(out.unit), c.unit) << "kind " << int(c.kind) << " value " << c.value;
  }
}

TEST(UnitFormatter, InvalidValuesHaveFixedTextsAndKeepTheirUnit) {
  struct Case {
    UnitKind kind;
    const char* text;
    const char* unit;
  };
  const Case cases[] = {
      {UnitKind::Distance, "---.-", "nm"}, {UnitKind::SmallDistance, "---.-", "ft"},
      {UnitKind::Speed, "---", "kn"},      {UnitKind::Temperature, "---\xB0", ""},
      {UnitKind::Voltage, "--.-", "V"},    {UnitKind::Depth, "--.-", "ft"},
  };
  for (const Case& c : cases) {
    const FormattedValue out =
        formatValue(c.kind, 12.5, false, units(1, 0, 0), 0, FormatOptions{true, 0});
    EXPECT_EQ(plain(out.value), c.text) << int(c.kind);
    EXPECT_EQ(plain(out.unit), c.unit) << int(c.kind);
  }
}

// A data box gives the field its width: a long value loses its decimals instead of its room.
TEST(UnitFormatter, ABoxFieldWidthLimitsTheValue) {
  struct Case {
    UnitKind kind;
    double value;
    int width;
    const char* text;
  };
  const Case cases[] = {
      {UnitKind::Distance, 123.456, 5, "123.46"}, {UnitKind::Distance, 123.456, 3, "123"},
      {UnitKind::Speed, 12.34, 5, "12.3"},        {UnitKind::Voltage, 13.84, 3, "13.8"},
      {UnitKind::Voltage, 123.4, 3, "123"},       {UnitKind::Depth, 12345.0, 4, "9999"},
  };
  for (const Case& c : cases) {
    const FormattedValue out =
        formatValue(c.kind, c.value, true, units(1, 1, 0), 0, FormatOptions{false, c.width});
    EXPECT_EQ(plain(out.value), c.text) << int(c.kind) << " " << c.value << " width " << c.width;
  }
}

}  // namespace
}  // namespace r50

// The texts of the data items in all eleven languages: a glyph for every character in the fonts
// they are drawn in, Russian in the second alphabet, every name on one line of a 90 pixel data
// box, and units narrow enough to leave the box's value its room.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/String.h"
#include "graphics/FontTable.h"
#include "graphics/LocalizedText.h"
#include "graphics/SecondAlphabet.h"
#include "graphics/TextMeasure.h"
#include "graphics/strings/DataStrings.h"
#include "graphics/strings/LanguageStrings.h"

namespace r50 {
namespace {

struct Row {
  std::string name;
  const LocalizedText* text;
  std::vector<int> fonts;  // the fonts it is drawn in
};

// Captions in the caption family (3, and 2 where 3 is too wide), short names and units in the
// overlay font 10 and the box unit font 3, the sizes in the dialogs' font 11.
std::vector<Row> rows() {
  std::vector<Row> out;
  const std::vector<int> caption = {2, 3};
  const std::vector<int> unit = {3, 10};
  out.push_back({"water speed", &strings::kWaterSpeed, caption});
  out.push_back({"water temperature", &strings::kWaterTemperature, caption});
  out.push_back({"temperature 2", &strings::kTemperature2, caption});
  out.push_back({"temperature 3", &strings::kTemperature3, caption});
  out.push_back({"water distance", &strings::kWaterDistance, caption});
  out.push_back({"voltage", &strings::kVoltage, caption});
  out.push_back({"speed short", &strings::kWaterSpeedShort, unit});
  out.push_back({"t2 short", &strings::kTemperature2Short, unit});
  out.push_back({"t3 short", &strings::kTemperature3Short, unit});
  out.push_back({"distance short", &strings::kWaterDistanceShort, unit});
  out.push_back({"volts", &strings::kVolts, unit});
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    out.push_back(
        {"distance unit " + n, &strings::kDistanceUnits[static_cast<std::size_t>(i)], unit});
    out.push_back(
        {"small unit " + n, &strings::kSmallDistanceUnits[static_cast<std::size_t>(i)], unit});
    out.push_back({"speed unit " + n, &strings::kSpeedUnits[static_cast<std::size_t>(i)], unit});
    out.push_back({"size " + n, &strings::kDataSizes[static_cast<std::size_t>(i)], {10, 11}});
  }
  for (int i = 0; i < 2; ++i) {
    out.push_back({"temperature unit " + std::to_string(i),
                   &strings::kTemperatureUnits[static_cast<std::size_t>(i)], unit});
  }
  return out;
}

TEST(DataStrings, EveryTextHasEveryLanguageAndAGlyphForEachCharacter) {
  for (const Row& row : rows()) {
    for (int language = 0; language < kLanguageCount; ++language) {
      const String text = row.text->text(language);
      ASSERT_FALSE(text.isEmpty()) << row.name << " language " << language;
      for (const int font : row.fonts) {
        for (const TextCell cell : text.cells()) {
          EXPECT_NE(fontOf(font)->glyphIndex(cell.set, cell.code), 0)
              << row.name << " language " << language << " font " << font << " code "
              << int(cell.code);
        }
      }
    }
  }
}

TEST(DataStrings, RussianIsWrittenInTheSecondAlphabet) {
  for (const Row& row : rows()) {
    int letters = 0;
    for (const TextCell cell : row.text->text(LanguageIndex::Russian).cells()) {
      if (cell.set != 1) continue;
      EXPECT_TRUE(cell.code == ' ' || secondAlphabetLetter(cell.code) != 0)
          << row.name << " code " << int(cell.code);
      letters += cell.code != ' ' ? 1 : 0;
    }
    // Latin unit letters (F) and numbers stay in the first set.
    if (row.name != "temperature unit 0") {
      EXPECT_GE(letters, 1) << row.name;
    }
  }
}

// A data box of the "Digital Data" page is 90 pixels wide; its caption is fitted to 85 pixels and
// must not need a second line there, which would leave the value no room.
TEST(DataStrings, EveryItemNameFitsOneLineOfADataBox) {
  const LocalizedText* names[] = {
      &strings::kDepth,        &strings::kWaterSpeed,   &strings::kWaterTemperature,
      &strings::kTemperature2, &strings::kTemperature3, &strings::kWaterDistance,
      &strings::kVoltage};
  for (const LocalizedText* name : names) {
    for (int language = 0; language < kLanguageCount; ++language) {
      FittedText fitted;
      ASSERT_EQ(fitText(3, name->text(language), 85, 11, fitted), 0);
      EXPECT_LE(fitted.size.width, 85) << name->texts[0] << " language " << language;
      EXPECT_EQ(fitted.text.find(TextCell{0, '\n'}), -1)
          << name->texts[0] << " language " << language;
    }
  }
}

// The unit stands right of the value in a data box: a unit wider than a third of the box would
// squeeze the value below four characters.
TEST(DataStrings, UnitsLeaveTheValueItsRoom) {
  for (const Row& row : rows()) {
    if (row.name.find("unit") == std::string::npos && row.name != "volts") continue;
    for (int language = 0; language < kLanguageCount; ++language) {
      EXPECT_LE(measureText(*fontOf(3), row.text->text(language)).width, 30)
          << row.name << " language " << language;
    }
  }
}

}  // namespace
}  // namespace r50

// The alarm texts: every row in all eleven languages, drawable in every text font, Russian in the
// second alphabet, and no word too wide for the alarm pop-up's text width.
#include <gtest/gtest.h>

#include "foundation/String.h"
#include "graphics/FontTable.h"
#include "graphics/LocalizedText.h"
#include "graphics/SecondAlphabet.h"
#include "graphics/TextMeasure.h"
#include "graphics/strings/AlarmStrings.h"

namespace r50 {
namespace {

struct Row {
  const char* name;
  const LocalizedText* text;
};
const Row kRows[] = {
    {"deep", &strings::kDeepAlarm},           {"shallow", &strings::kShallowAlarm},
    {"card 10", &strings::kCardTenMinutes},   {"card 5", &strings::kCardFiveMinutes},
    {"demo", &strings::kDemoMode},            {"anchor", &strings::kAnchorAlarm},
    {"simulator", &strings::kSimulatorMode},  {"battery", &strings::kLowBattery},
    {"shut down", &strings::kShutDownImminent}, {"storage", &strings::kStorageLow},
    {"menu hint", &strings::kPressMenuAgain}, {"title", &strings::kAlarmTitle},
};
constexpr int kTextFonts[] = {2, 3, 4, 5, 8, 9, 10, 11, 12, 13};
// The pop-up lays its text out in this width.
constexpr int kPopupTextWidth = 221;

TEST(AlarmStrings, EveryRowHasEveryLanguageAndEveryCellAGlyph) {
  for (const Row& row : kRows) {
    for (int language = 0; language < kLanguageCount; ++language) {
      const String text = row.text->text(language);
      ASSERT_FALSE(text.isEmpty()) << row.name << " language " << language;
      for (int id : kTextFonts) {
        for (const TextCell cell : text.cells()) {
          EXPECT_NE(fontOf(id)->glyphIndex(cell.set, cell.code), 0)
              << row.name << " language " << language << " font " << id << " set " << int(cell.set)
              << " code " << int(cell.code);
        }
      }
    }
  }
}

TEST(AlarmStrings, RussianIsWrittenInTheSecondAlphabet) {
  for (const Row& row : kRows) {
    const String text = row.text->text(LanguageIndex::Russian);
    int letters = 0;
    for (const TextCell cell : text.cells()) {
      if (cell.set != 1) continue;
      // Every set-1 cell is a letter of the second alphabet or the space between words.
      EXPECT_TRUE(cell.code == ' ' || secondAlphabetLetter(cell.code) != 0) << row.name << " code " << int(cell.code);
      letters += cell.code != ' ' ? 1 : 0;
    }
    EXPECT_GE(letters, 5) << row.name;
  }
}

// The pop-up wraps its text at spaces; a word wider than its text width would be cut.
TEST(AlarmStrings, EveryWordFitsTheAlarmPopUp) {
  for (const Row& row : kRows) {
    for (int language = 0; language < kLanguageCount; ++language) {
      const String text = row.text->text(language);
      for (int id : kTextFonts) {
        std::int16_t start = 0;
        for (std::int16_t i = 0; i <= text.length(); ++i) {
          if (i < text.length() && !isWordSpace(text.at(i))) continue;
          if (i > start) {
            const String word(text, start, static_cast<std::int16_t>(i - 1));
            EXPECT_LE(measureText(*fontOf(id), word).width, kPopupTextWidth)
                << row.name << " language " << language << " font " << id;
          }
          start = static_cast<std::int16_t>(i + 1);
        }
      }
    }
  }
}

}  // namespace
}  // namespace r50

/*
 * Checks how LocalizedText turns a row of per-language C strings into String cells. Markup of the
 * form |n| switches glyph sets, and a null entry or an out-of-range language falls back to
 * English. The shipped tables and language names are checked, and every table text is checked for
 * a glyph in each text font. The second alphabet's code table and its case mapping are checked as
 * well.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/String.h"
#include "graphics/FontTable.h"
#include "graphics/LocalizedText.h"
#include "graphics/SecondAlphabet.h"
#include "graphics/strings/LanguageStrings.h"

namespace r50 {
namespace {

// Copies the cells into a vector so EXPECT_EQ can compare them with an expected list.
std::vector<TextCell> cellsOf(const String& s) {
  return {s.cells().begin(), s.cells().end()};
}

TEST(LocalizedText, MarkupSwitchesGlyphSets) {
  struct Case {
    const char* markup;
    std::vector<TextCell> cells;
  };
  // "|1|" puts later cells in set 1 and "|0|" brings back set 0. An unknown set such as 5 or 2 is
  // dropped and set 0 stays. "x|1" with no closing bar stays literal text.
  const Case cases[] = {
      {"A|1|BC|0|D", {{0, 'A'}, {1, 'B'}, {1, 'C'}, {0, 'D'}}},
      {"a|5|b", {{0, 'a'}, {0, 'b'}}},
      {"x|1", {{0, 'x'}, {0, '|'}, {0, '1'}}},
      {"|2|C|0|e", {{0, 'C'}, {0, 'e'}}},
  };
  for (const Case& c : cases) {
    LocalizedText row;
    // Every language slot gets the markup, so the Russian lookup reads it too.
    row.texts.fill(c.markup);
    EXPECT_EQ(cellsOf(row.text(LanguageIndex::Russian)), c.cells) << c.markup;
  }
}

TEST(LocalizedText, TakesTheRowOfTheLanguage) {
  const LocalizedText& row = strings::kLanguage;
  EXPECT_EQ(row.text(LanguageIndex::English), String("Language"));
  EXPECT_EQ(row.text(LanguageIndex::Swedish), String("Spr\xE5k"));
  EXPECT_EQ(row.text(LanguageIndex::Finnish), String("Kieli"));
  // Czech's entry in this row is empty, and an empty entry stays empty rather than falling back to
  // English.
  EXPECT_TRUE(row.text(LanguageIndex::Czech).isEmpty());
  // "Язык" in the second alphabet.
  const String russian = row.text(LanguageIndex::Russian);
  ASSERT_EQ(russian.length(), 4);
  const char32_t expected[] = {U'Я', U'з', U'ы', U'к'};
  for (std::int16_t i = 0; i < 4; ++i) {
    EXPECT_EQ(russian.at(i).set, 1);
    EXPECT_EQ(secondAlphabetLetter(russian.at(i).code), expected[i]);
  }
  // A language index outside the row shows English.
  EXPECT_EQ(row.text(11), String("Language"));
  EXPECT_EQ(row.text(-1), String("Language"));
}

TEST(LocalizedText, MissingTranslationShowsEnglishButAnEmptyOneStaysEmpty) {
  // English, French, a null German and an empty Spanish are given. Finnish, past the four entries,
  // is null too, so it shows English like German.
  const LocalizedText row{{"Depth", "Profondeur", nullptr, ""}};
  EXPECT_EQ(row.text(LanguageIndex::French), String("Profondeur"));
  EXPECT_EQ(row.text(LanguageIndex::German), String("Depth"));
  EXPECT_TRUE(row.text(LanguageIndex::Spanish).isEmpty());
  EXPECT_EQ(row.text(LanguageIndex::Finnish), String("Depth"));
  // "Сонар": the sonar mode's Russian name.
  const String sonar = strings::kSonarMode.text(LanguageIndex::Russian);
  const std::u32string expected = U"Сонар";
  ASSERT_EQ(sonar.length(), 5);
  for (std::int16_t i = 0; i < 5; ++i) {
    EXPECT_EQ(secondAlphabetLetter(sonar.at(i).code), expected[static_cast<std::size_t>(i)]);
  }
}

TEST(LocalizedText, LanguageNamesAreWrittenInTheirOwnLetters) {
  const auto name = [](LanguageIndex language) {
    return String(strings::kLanguageNames[static_cast<std::size_t>(language)]);
  };
  EXPECT_EQ(name(LanguageIndex::French), String("Fran\xE7" "ais"));
  EXPECT_EQ(name(LanguageIndex::Spanish), String("Espa\xF1ol"));
  // Czech letters outside Latin-1 show as their plain letters.
  EXPECT_EQ(name(LanguageIndex::Czech), String("Cestina"));
  const String russian = name(LanguageIndex::Russian);
  const std::u32string expected = U"Русский";
  ASSERT_EQ(russian.length(), static_cast<std::int16_t>(expected.size()));
  for (std::int16_t i = 0; i < russian.length(); ++i) {
    EXPECT_EQ(russian.at(i).set, GlyphSetSecond);
    EXPECT_EQ(secondAlphabetLetter(russian.at(i).code), expected[static_cast<std::size_t>(i)]);
  }
}

// Every text of the tables can be drawn: each cell has a glyph in every text font.
TEST(LocalizedText, EveryTableTextHasGlyphsInTheTextFonts) {
  std::vector<String> texts;
  // Gathers, for every language, the language row, the language's own name and each page and
  // button row.
  for (int language = 0; language < kLanguageCount; ++language) {
    texts.push_back(strings::kLanguage.text(language));
    texts.push_back(String(strings::kLanguageNames[static_cast<std::size_t>(language)]));
    for (const LocalizedText* row : {&strings::kSonarMode, &strings::kFullSonarChart, &strings::kSplitZoomSonarChart,
                                     &strings::kDigitalData, &strings::kGlowplot, &strings::kYes, &strings::kNo,
                                     &strings::kOk, &strings::kCancel, &strings::kPaneSwitchHint}) {
      // Every row of the page and button names has all eleven languages.
      EXPECT_NE(row->texts[static_cast<std::size_t>(language)], nullptr) << row->texts[0] << " " << language;
      EXPECT_FALSE(row->text(language).isEmpty()) << row->texts[0] << " " << language;
      texts.push_back(row->text(language));
    }
  }
  // glyphIndex returns 0 when a font has no glyph for a cell, so every cell of every text must
  // find one in each listed font.
  for (int id : {2, 3, 4, 5, 8, 9, 10, 11, 12, 13}) {
    for (const String& text : texts) {
      for (const TextCell cell : text.cells()) {
        EXPECT_NE(fontOf(id)->glyphIndex(cell.set, cell.code), 0)
            << "font " << id << " set " << int(cell.set) << " code " << int(cell.code);
      }
    }
  }
}

TEST(SecondAlphabet, GivesEveryLetterTwoCodesAndCasePairs) {
  std::set<int> codes;
  std::set<char32_t> letters;
  for (const SecondAlphabetLetter& letter : kSecondAlphabet) {
    codes.insert(letter.small);
    codes.insert(letter.capital);
    letters.insert(letter.smallLetter);
    letters.insert(letter.capitalLetter);
    // Upper maps small to capital and lower maps back. Each also leaves a code already in its case
    // as it is.
    EXPECT_EQ(secondAlphabetUpper(letter.small), letter.capital);
    EXPECT_EQ(secondAlphabetLower(letter.capital), letter.small);
    EXPECT_EQ(secondAlphabetUpper(letter.capital), letter.capital);
    EXPECT_EQ(secondAlphabetLower(letter.small), letter.small);
    EXPECT_EQ(secondAlphabetLetter(letter.small), letter.smallLetter);
  }
  // 66 distinct codes for 66 distinct letters: the small ones on a-z and 1-7.
  EXPECT_EQ(codes.size(), 66u);
  EXPECT_EQ(letters.size(), 66u);
  for (int c = 'a'; c <= 'z'; ++c) EXPECT_EQ(codes.count(c), 1u) << c;
  for (int c = '1'; c <= '7'; ++c) EXPECT_EQ(codes.count(c), 1u) << c;
  // A space is not a second-alphabet code, so no letter comes back. '0' is also outside the table,
  // so upper leaves it as it is.
  EXPECT_EQ(secondAlphabetLetter(' '), 0u);
  EXPECT_EQ(secondAlphabetUpper('0'), '0');
}

}  // namespace
}  // namespace r50

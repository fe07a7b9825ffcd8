/*
 * Checks the text cell's 16-bit value and in-memory byte order, then the collation weights: fixed
 * anchor values, capitals equal to small letters, digits and letters in order, accented letters
 * just after their base letter, set 1 letters after every set 0 letter, and sets past the table
 * unlisted.
 */
#include "foundation/Collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "foundation/TextCell.h"

namespace r50 {
namespace {

// Weight of one cell built from a code, in set 0 unless a set is given.
std::uint16_t weight(int code, std::uint8_t set = 0) {
  return collationWeight(TextCell{set, static_cast<std::uint8_t>(code)});
}

TEST(TextCell, SixteenBitValueCarriesTheSetInItsLowByte) {
  // fromValue(0x4101) takes code 0x41 from the high byte and set 1 from the low byte; value()
  // reverses it, so {0, 0xE9} gives 0xE900.
  EXPECT_EQ(TextCell::fromValue(0x4101), (TextCell{1, 0x41}));
  EXPECT_EQ((TextCell{0, 0xE9}).value(), 0xE900);
  EXPECT_EQ(TextCell::fromValue((TextCell{1, 0x7A}).value()), (TextCell{1, 0x7A}));
  // In memory the set comes first, then the code.
  const TextCell cell{1, 0x41};
  unsigned char bytes[2];
  std::memcpy(bytes, &cell, sizeof bytes);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 0x41);
}

TEST(TextCell, OnlyLatinDigitsAreDigits) {
  EXPECT_TRUE(TextCell::latin('0').isDigit());
  EXPECT_TRUE(TextCell::latin('9').isDigit());
  EXPECT_FALSE(TextCell::latin('/').isDigit());
  EXPECT_FALSE(TextCell::latin(':').isDigit());
  // Code '5' in set 1 is not a digit, because only set 0's '0'..'9' count.
  EXPECT_FALSE((TextCell{1, '5'}).isDigit());
}

// Anchor points of the order, one or two per group of the table.
TEST(Collation, AnchorWeights) {
  struct Case {
    int code;
    std::uint16_t weight;
  };
  // Case and accents share their base letter's ten-step band: 'A' 470, 0xC0 472, 'B' 480. Codes
  // such as 0, 0x7F and 0xFF weigh 32767, after everything else.
  const Case cases[] = {
      {'\n', 10},  {'\r', 10},  {' ', 10},   {'!', 20},   {'/', 160},  {':', 170},  {'@', 230},
      {'[', 240},  {'`', 290},  {'{', 300},  {'~', 330},  {0xA1, 340}, {0xB0, 350}, {0xBF, 360},
      {'0', 370},  {'9', 460},  {'A', 470},  {'a', 470},  {'B', 480},  {'N', 600},  {0xD1, 610},
      {0xF1, 610}, {'O', 620},  {'o', 620},  {'Z', 730},  {'z', 730},  {0xC0, 472}, {0xE4, 476},
      {0xC7, 492}, {0xEB, 515}, {0xCC, 552}, {0xD6, 626}, {0xF9, 682}, {0xFD, 722}, {0xDF, 662},
      {0xC6, 740}, {0xF8, 750}, {0xE5, 760}, {0xF0, 770}, {2, 1},      {6, 5},      {1, 32766},
      {0, 32767},  {0x7F, 32767}, {0xD7, 32767}, {0xFF, 32767}, {0xA0, 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(weight(c.code), c.weight);
  }
}

TEST(Collation, CapitalAndSmallLettersWeighTheSame) {
  for (int capital = 'A'; capital <= 'Z'; ++capital) {
    SCOPED_TRACE(capital);
    EXPECT_EQ(weight(capital), weight(capital + 0x20));
  }
  // Each capital in 0xC0..0xDD pairs with the code 0x20 above it, as 'A' pairs with 'a'.
  for (int capital = 0xC0; capital <= 0xDD; ++capital) {
    SCOPED_TRACE(capital);
    EXPECT_EQ(weight(capital), weight(capital + 0x20));
  }
}

TEST(Collation, LettersAreInAlphabeticalOrderAfterDigitsAndPunctuation) {
  for (int c = 'A'; c < 'Z'; ++c) EXPECT_LT(weight(c), weight(c + 1)) << char(c);
  for (int c = '0'; c < '9'; ++c) EXPECT_LT(weight(c), weight(c + 1)) << char(c);
  EXPECT_LT(weight('~'), weight('0'));
  EXPECT_LT(weight('9'), weight('A'));
  // Control code 6 weighs 5, so it sorts before even the space, which weighs 10.
  EXPECT_LT(weight(6), weight(' '));
}

TEST(Collation, AccentedLettersSortRightAfterTheirBaseLetter) {
  struct Case {
    int first, last;  // a range of accented codes
    char base;
  };
  const Case cases[] = {
      {0xC0, 0xC4, 'A'}, {0xE0, 0xE4, 'A'}, {0xC7, 0xC7, 'C'}, {0xE7, 0xE7, 'C'},
      {0xC8, 0xCB, 'E'}, {0xE8, 0xEB, 'E'}, {0xCC, 0xCF, 'I'}, {0xEC, 0xEF, 'I'},
      {0xD1, 0xD1, 'N'}, {0xF1, 0xF1, 'N'}, {0xD2, 0xD6, 'O'}, {0xF2, 0xF6, 'O'},
      {0xD9, 0xDC, 'U'}, {0xF9, 0xFC, 'U'}, {0xDD, 0xDD, 'Y'}, {0xFD, 0xFD, 'Y'},
      {0xDF, 0xDF, 'S'},
  };
  for (const Case& c : cases) {
    for (int code = c.first; code <= c.last; ++code) {
      SCOPED_TRACE(code);
      // The weight must fall strictly between the base letter and the next one: A is 470 and B is
      // 480, so 0xC0..0xC4 lie in 471..479.
      EXPECT_GT(weight(code), weight(c.base));
      EXPECT_LT(weight(code), weight(c.base + 1));
    }
  }
  // The Nordic letters come after Z, in Danish order.
  EXPECT_LT(weight('Z'), weight(0xC6));
  EXPECT_LT(weight(0xC6), weight(0xD8));
  EXPECT_LT(weight(0xD8), weight(0xC5));
  EXPECT_LT(weight(0xC5), weight(0xD0));
}

TEST(Collation, SecondSetLettersSortAfterEveryLatinLetter) {
  std::uint16_t highestLatin = 0;
  for (int code = 0; code < 256; ++code) {
    // The two top weights, 32766 and 32767, are left out, so highestLatin is the largest ordinary
    // set 0 weight.
    if (weight(code) < 32766) highestLatin = std::max(highestLatin, weight(code));
  }
  int letters = 0;
  for (int code = 0; code < 256; ++code) {
    const std::uint16_t w = weight(code, 1);
    // Codes that set 1 does not list are skipped; every other code must weigh more than
    // highestLatin and lie within 1470..1800.
    if (w == kCollationUnlisted) continue;
    ++letters;
    SCOPED_TRACE(code);
    EXPECT_GT(w, highestLatin);
    EXPECT_GE(w, 1470);
    EXPECT_LE(w, 1800);
  }
  // At least one listed letter is required, so the loop cannot pass without checking anything.
  EXPECT_GT(letters, 0);
  EXPECT_EQ(weight('A', 1), weight('a', 1));
  EXPECT_LT(weight('A', 1), weight('B', 1));
  EXPECT_EQ(weight(' ', 1), kCollationUnlisted);
  EXPECT_EQ(weight(0, 1), kCollationUnlisted);
}

TEST(Collation, SetsBeyondTheTableAreUnlisted) {
  // The table ends after set 1; later sets must not index past it.
  for (std::uint8_t set : {2, 7, 255}) {
    EXPECT_EQ(weight('A', set), kCollationUnlisted);
    EXPECT_EQ(weight(0xFF, set), kCollationUnlisted);
  }
}

}  // namespace
}  // namespace r50

/*
 * Tests String, a text of cells that each carry a glyph set and a code and live in a buffer on the
 * device heap. Text comes in as markup, where a bar, a digit and a bar switch the set: digit 1
 * selects set 1, and any other digit selects set 0. toMarkup writes text back in a form that must
 * read back as the same cells. The cases cover reading and writing markup, number formatting with
 * rounding, padding and fitting, edits with clamped indices and reuse of spare capacity, value
 * semantics, natural ordering and parsing. Helpers turn cells into readable text so expectations
 * are plain strings. The heap tests check that every buffer is returned, and that a failed
 * allocation leaves new strings empty and existing ones unchanged.
 */
#include "foundation/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "foundation/DeviceHeap.h"
#include "tests/foundation/ExhaustedHeap.h"

namespace r50 {
namespace {

// The cells of a string, readable: Latin-1 characters as themselves, other sets as [set:code],
// codes outside printable ASCII as <hex>.
std::string describe(const String& s) {
  std::string out;
  for (const TextCell cell : s.cells()) {
    std::string code;
    if (cell.code >= 0x20 && cell.code < 0x7F) {
      code = std::string(1, static_cast<char>(cell.code));
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      // The high and low four bits pick the two hex digits, so code 0xE9 is shown as <E9>; two
      // digits cover codes up to 0xFF.
      code = std::string("<") + kHex[cell.code >> 4] + kHex[cell.code & 15] + ">";
    }
    // Set 0 is shown bare, so plain Latin text reads as itself, and any other set is wrapped with
    // its number.
    out += cell.set == 0 ? code : "[" + std::to_string(cell.set) + ":" + code + "]";
  }
  return out;
}

// A string from markup given with its exact bytes (zero bytes included).
String bytes(const std::string& markup) {
  // The byte-count constructor is used so that zero bytes inside the markup reach String instead
  // of ending it.
  return String(markup.data(), static_cast<int>(markup.size()));
}

// Builds the string one cell at a time, so a test can set sets and codes directly without going
// through markup.
String withCells(std::initializer_list<TextCell> cells) {
  String s;
  for (const TextCell cell : cells) s.append(String(cell));
  return s;
}

std::string markupOf(const String& s) {
  const SharedArray<char> m = s.toMarkup();
  // toMarkup returns a null array when it cannot get a buffer; otherwise the text runs up to the
  // first zero byte.
  return m.isNull() ? "<null>" : std::string(m.data());
}

// --- markup -----------------------------------------------------------------------------------

TEST(StringMarkup, ReadsGlyphSetSwitches) {
  struct Case {
    const char* markup;
    const char* cells;
  };
  // In "||1|a" the first bar is not followed by a digit and a bar, so it stays text and the next
  // three bytes switch to set 1; "|1||0|a" switches twice with no text between, leaving only a in
  // set 0.
  const Case cases[] = {
      {"abc", "abc"},
      {"|1|AB", "[1:A][1:B]"},
      {"a|1|b|0|c", "a[1:b]c"},
      {"|1|a|7|b", "[1:a]b"},  // any digit but 1 selects set 0
      {"|1|a|2|b", "[1:a]b"},
      {"|1|", ""},
      {"a|1|", "a"},     // the bar is three bytes before the end: still a switch
      {"ab|1", "ab|1"},  // a bar among the last two bytes is text
      {"ab|", "ab|"},
      {"|x|a", "|x|a"},
      {"|1a|", "|1a|"},
      {"||1|a", "|[1:a]"},
      {"|1||0|a", "a"},
      {"\xC5r\xF8", "<C5>r<F8>"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    const String s(c.markup);
    EXPECT_EQ(describe(s), c.cells);
    // Capacity is the markup's byte count, switches included: "|1|AB" has length 2 but capacity 5.
    EXPECT_EQ(s.capacity(), static_cast<std::int16_t>(std::strlen(c.markup)));
  }
}

TEST(StringMarkup, ExactByteCountKeepsInnerZerosAndDropsTrailingOnes) {
  struct Case {
    std::string markup;
    int byteCount;
    const char* cells;
    std::int16_t capacity;
  };
  // Trailing zero bytes add no cells but still count toward capacity ("ab" plus two zeros: length
  // 2, capacity 4), while an inner zero stays a cell. With a count of 2, "|1" ends the input, so
  // it is text. A count of 0 or below gives an empty string of capacity 0.
  const Case cases[] = {
      {std::string("ab\0\0", 4), 4, "ab", 4},
      {std::string("a\0b", 3), 3, "a<00>b", 3},
      {"abcdef", 3, "abc", 3},  // no terminator needed
      {"a|1|b", 4, "a", 4},     // the count is the end of input for the markup as well
      {"|1|b", 2, "|1", 2},
      {std::string("|1|\0", 4), 4, "", 4},
      {"abc", 0, "", 0},
      {"abc", -1, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cells);
    const String s(c.markup.data(), c.byteCount);
    EXPECT_EQ(describe(s), c.cells);
    EXPECT_EQ(s.capacity(), c.capacity);
  }
}

TEST(StringMarkup, NullTextGivesAnEmptyString) {
  EXPECT_TRUE(String(static_cast<const char*>(nullptr)).isEmpty());
  // A null pointer gives capacity 0 even with a byte count, so nothing is read from it.
  EXPECT_TRUE(String(nullptr, 5).isEmpty());
  EXPECT_EQ(String(nullptr, 5).capacity(), 0);
}

TEST(StringMarkup, WritesASwitchBeforeEachChangeOfSet) {
  struct Case {
    String text;
    const char* markup;
  };
  const Case cases[] = {
      {String(), ""},
      {String("abc"), "abc"},
      {withCells({{1, 'A'}, {1, 'B'}, {0, 'c'}}), "|1|AB|0|c"},
      {withCells({{0, 'x'}, {2, 'y'}}), "x|2|y"},
      // A set with no digit of its own is written as set 0, never as a non-digit between bars.
      {withCells({{12, 'x'}, {0, 'y'}}), "|0|x|0|y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    const SharedArray<char> m = c.text.toMarkup();
    ASSERT_FALSE(m.isNull());
    // The array holds the markup plus one terminating zero.
    EXPECT_EQ(m.size(), std::strlen(c.markup) + 1);
    EXPECT_EQ(m[m.size() - 1], 0);
    EXPECT_STREQ(m.data(), c.markup);
  }
}

TEST(StringMarkup, MixedSetTextSurvivesTheRoundTrip) {
  for (const char* markup : {"ab|1|CD|0|ef|1|g", "|1|Privet|0| 12,5 m", "\xC5r\xF8|1|Ab"}) {
    SCOPED_TRACE(markup);
    const String text(markup);
    EXPECT_EQ(markupOf(text), markup);
    // Reading the written markup back must give a string equal to the original.
    EXPECT_EQ(String(text.toMarkup().data()), text);
  }
}

// Bars and digits of the text itself, next to switches or to other bars, and characters of
// code 0: whatever the markup holds, the text written out reads back as the very same cells.
TEST(StringMarkup, BarsAndZerosOfTheTextSurviveTheRoundTrip) {
  struct Case {
    const char* name;
    String text;
    std::string markup;  // what the text is written as
  };
  // Case one: the text bar, the 1 and the switch's bar would otherwise read as a switch, so the
  // writer puts |0| after the first bar, and "||0|1|1|A" reads back as bar, 1 and A in set 1.
  const Case cases[] = {
      {"bar and digit before a switch", withCells({{0, '|'}, {0, '1'}, {1, 'A'}}), "||0|1|1|A"},
      {"bar, digit, bar", withCells({{0, '|'}, {0, '5'}, {0, '|'}, {0, 'x'}}), "||0|5|x"},
      {"bar, digit, bar at the end", withCells({{1, '|'}, {1, '0'}, {1, '|'}}), "|1|||1|0|"},
      {"bar and digit at the end", withCells({{0, 'x'}, {0, '|'}, {0, '1'}}), "x|1"},
      {"bar and digit, then a letter", withCells({{0, '|'}, {0, '1'}, {0, 'x'}}), "|1x"},
      {"bar before a switch", withCells({{0, 'D'}, {0, '|'}, {1, 'A'}}), "D||1|A"},
      {"codes 0 inside", withCells({{0, 'D'}, {0, '|'}, {1, 0}, {1, 0}, {1, 'C'}}),
       std::string("D||1|\0\0C", 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SharedArray<char> m = c.text.toMarkup();
    ASSERT_FALSE(m.isNull());
    // The terminator is dropped by length, not by searching for a zero, because the written markup
    // may hold zero codes.
    const std::string written(m.data(), m.size() - 1);
    EXPECT_EQ(written, c.markup);
    // Reading back through bytes keeps the zero codes, so the comparison covers every cell.
    EXPECT_EQ(describe(bytes(written)), describe(c.text));
  }
}

TEST(StringMarkup, LongTextIsCutAtTheLongestString) {
  const std::string longText(40000, 'x');
  // Both constructors cut the 40000 characters at kMaxLength rather than failing.
  const String s(longText.c_str());
  EXPECT_EQ(s.length(), String::kMaxLength);
  EXPECT_EQ(bytes(longText).length(), String::kMaxLength);
}

TEST(StringCharacter, OneCharacterInEitherForm) {
  EXPECT_EQ(describe(String(TextCell{1, 'Q'})), "[1:Q]");
  // The single value given to fromCharacter carries both set and code, as the expectation shows;
  // fromCode always gives set 0.
  EXPECT_EQ(describe(String::fromCharacter(0x4101)), "[1:A]");
  EXPECT_EQ(describe(String::fromCode(0xE9)), "<E9>");
  EXPECT_EQ(String::fromCode('A').capacity(), 1);
}

// --- integers ---------------------------------------------------------------------------------

TEST(StringNumbers, Int16) {
  struct Case {
    std::int16_t value;
    bool separators;
    const char* text;
  };
  const Case cases[] = {
      {12345, true, "12,345"}, {12345, false, "12345"}, {0, true, "0"},
      {999, true, "999"},      {1000, true, "1,000"},   {-1000, true, "-1,000"},
      {-5, false, "-5"},       {32767, false, "32767"}, {-32768, true, "-32,768"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const String s = String::fromInt16(c.value, c.separators);
    EXPECT_EQ(describe(s), c.text);
    // Every result has capacity 7, the length of the widest value "-32,768".
    EXPECT_EQ(s.capacity(), 7);
  }
}

TEST(StringNumbers, Int32) {
  struct Case {
    std::int32_t value;
    bool separators;
    const char* text;
  };
  const Case cases[] = {
      {-1234567, true, "-1,234,567"},
      {-1234567, false, "-1234567"},
      {std::numeric_limits<std::int32_t>::min(), true, "-2,147,483,648"},
      {std::numeric_limits<std::int32_t>::min(), false, "-2147483648"},
      {std::numeric_limits<std::int32_t>::max(), true, "2,147,483,647"},
      {100000, true, "100,000"},
      {123, true, "123"},
      {0, false, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const String s = String::fromInt32(c.value, c.separators);
    EXPECT_EQ(describe(s), c.text);
    // Capacity is 14, the length of "-2,147,483,648", the widest int32 with separators.
    EXPECT_EQ(s.capacity(), 14);
  }
}

// --- decimals ---------------------------------------------------------------------------------

TEST(StringNumbers, DecimalsRoundHalfAwayFromZero) {
  struct Case {
    double value;
    std::int16_t decimals;
    const char* text;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Halves round away from zero in both directions (2.5 gives 3, -0.5 gives -1). Infinities and
  // values too large show as nines, NaN as zero, negative decimals as none, and more than 18
  // decimals as 18.
  const Case cases[] = {
      {1.25, 1, "1.3"},
      {-1.25, 1, "-1.3"},
      {0.5, 0, "1"},
      {-0.5, 0, "-1"},
      {2.5, 0, "3"},
      {3.14159, 3, "3.142"},
      {12, 2, "12.00"},
      {0.05, 2, "0.05"},
      {-123.456, 2, "-123.46"},
      {1234567.891, 2, "1234567.89"},
      {0.04, 1, "0.0"},
      {-0.04, 1, "-0.0"},  // rounds to zero but keeps its sign
      {-0.0, 1, "0.0"},
      {7, -2, "7"},  // no decimals below zero
      // Values the field cannot hold show as all nines instead of overflowing.
      {1e300, 2, "9999999999999.99"},
      {-1e300, 0, "-99999999999999"},
      {inf, 1, "9999999999999.9"},
      {-inf, 1, "-9999999999999.9"},
      {std::nan(""), 2, "0.00"},
      {0.5, 30, "0.500000000000000000"},  // at most 18 decimals
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const String s = String::fromDouble(c.value, c.decimals);
    EXPECT_EQ(describe(s), c.text);
    // Holds even for the all-nines results, so saturation never writes past the buffer.
    EXPECT_LE(s.length(), s.capacity());
  }
  // Capacity is 15 plus the number of decimals: 17 for two decimals, 15 for none.
  EXPECT_EQ(String::fromDouble(1.5, 2).capacity(), 17);
  EXPECT_EQ(String::fromDouble(1.5, 0).capacity(), 15);
}

TEST(StringNumbers, FloatsFormatLikeDoubles) {
  EXPECT_EQ(describe(String::fromFloat(2.5f, 0)), "3");
  EXPECT_EQ(describe(String::fromFloat(-2.25f, 1)), "-2.3");
  EXPECT_EQ(describe(String::fromFloat(0.1f, 2)), "0.10");
  // 1.0f with three decimals gets capacity 18, following the same 15 plus decimals.
  EXPECT_EQ(String::fromFloat(1.0f, 3).capacity(), 18);
}

TEST(StringNumbers, IntPaddedPadsOrCuts) {
  struct Case {
    std::int32_t value;
    std::int16_t width;
    char pad;
    const char* text;
  };
  // A wider value is cut to its leading characters (12345 at width 3 gives 123), and a width of
  // zero or below gives an empty string.
  const Case cases[] = {
      {42, 5, '0', "00042"},  {12345, 3, ' ', "123"}, {-7, 4, ' ', "  -7"},
      {12, 2, '0', "12"},     {5, 0, '0', ""},        {7, -2, '0', ""},
      {1234567, 9, '*', "**1234567"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const String s = String::fromIntPadded(c.value, c.width, static_cast<std::uint8_t>(c.pad));
    EXPECT_EQ(describe(s), c.text);
    EXPECT_GE(s.capacity(), 14);
  }
  // Width 20 exceeds the usual 14 cells, so the buffer grows to hold the padding.
  const String wide = String::fromIntPadded(1, 20, '0');
  EXPECT_EQ(describe(wide), "00000000000000000001");
}

TEST(StringNumbers, DoublePaddedDoesNotCountThePoint) {
  struct Case {
    double value;
    std::int16_t width, decimals;
    char pad;
    const char* text;
  };
  // The width counts characters other than the point: "  3.14" is five such characters, and -2.5
  // rounds to -3 before padding.
  const Case cases[] = {
      {3.14159, 5, 2, ' ', "  3.14"}, {7, 3, 0, '0', "007"},   {12.345, 4, 1, '0', "012.3"},
      {1234.5, 3, 1, ' ', "1234"},    {-2.5, 3, 0, ' ', " -3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const String s =
        String::fromDoublePadded(c.value, c.width, c.decimals, static_cast<std::uint8_t>(c.pad));
    EXPECT_EQ(describe(s), c.text);
    EXPECT_GE(s.capacity(), c.decimals + 15);
  }
}

TEST(StringNumbers, NumberFittingDropsDecimalsAsTheValueGrows) {
  struct Case {
    double value;
    std::int16_t width, decimals;
    const char* text;
  };
  // Decimals are dropped until the characters other than the point fit the field: 12.5 at width 3
  // with two decimals gives "12.5". 99.91 exceeds 99.9, so it rounds to "100". A minus sign takes
  // a place, so -500 saturates to "-99". Widths outside 3 to 5 are not fitted at all.
  const Case cases[] = {
      // Field of 3.
      {123.45, 3, 1, "123"},
      {5.678, 3, 2, "5.68"},
      {12.5, 3, 2, "12.5"},
      {1500, 3, 0, "999"},
      {99.9, 3, 1, "99.9"},  // equal to the limit: decimals stay
      {99.91, 3, 1, "100"},
      {9.99, 3, 2, "9.99"},
      {-9.9, 3, 1, "-9.9"},
      {-9.91, 3, 1, "-10"},
      {-0.99, 3, 2, "-0.99"},
      {-1.5, 3, 2, "-1.5"},
      {-500, 3, 1, "-99"},
      {5.678, 3, 0, "6"},
      // Field of 4.
      {1234.5, 4, 1, "1235"},
      {999.9, 4, 1, "999.9"},
      {99.99, 4, 2, "99.99"},
      {100.5, 4, 2, "100.5"},
      {20000, 4, 0, "9999"},
      {-9.99, 4, 2, "-9.99"},
      {-10.5, 4, 2, "-10.5"},
      // Field of 5.
      {12345.6, 5, 1, "12346"},
      {999.99, 5, 2, "999.99"},
      {1000.25, 5, 2, "1000.3"},
      {-100.5, 5, 2, "-100.5"},
      {150000, 5, 0, "99999"},
      {-20000, 5, 1, "-9999"},
      // Other widths format the value as it is.
      {123.456, 6, 2, "123.46"},
      {1500, 2, 0, "1500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.value << " width " << c.width << " decimals " << c.decimals);
    EXPECT_EQ(describe(String::fromNumberFitting(c.value, c.width, c.decimals)), c.text);
  }
}

// --- padding, joining, editing ----------------------------------------------------------------

TEST(StringEditing, PadLeft) {
  struct Case {
    const char* text;
    std::int16_t width;
    const char* padded;
  };
  // A text longer than the width is cut to its leading characters, and a width of zero or below
  // empties the string; padLeft returns true in every case.
  const Case cases[] = {
      {"ab", 5, "***ab"}, {"abcdef", 3, "abc"}, {"abc", 3, "abc"},
      {"", 2, "**"},      {"abc", 0, ""},       {"abc", -4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.padded);
    String s(c.text);
    EXPECT_TRUE(s.padLeft(c.width, TextCell::latin('*')));
    EXPECT_EQ(describe(s), c.padded);
    EXPECT_GE(s.capacity(), s.length());
  }
}

TEST(StringEditing, PadLeftUsesSpareCapacityInPlace) {
  // Six bytes with four trailing zeros give length 2 and capacity 6, so padding to 4 fits without
  // a new buffer and the capacity stays 6.
  String s = bytes(std::string("ab\0\0\0\0", 6));
  ASSERT_EQ(s.length(), 2);
  s.padLeft(4, TextCell{1, '-'});
  EXPECT_EQ(describe(s), "[1:-][1:-]ab");
  EXPECT_EQ(s.capacity(), 6);
}

TEST(StringEditing, ConcatenationAndAppend) {
  const String a("ab");
  const String b("|1|cd");
  const String joined = a + b;
  EXPECT_EQ(describe(joined), "ab[1:c][1:d]");
  // Capacity is the joined length, 4, not the five markup bytes of b.
  EXPECT_EQ(joined.capacity(), 4);
  EXPECT_EQ(describe(a), "ab");
  EXPECT_EQ(describe(a + String()), "ab");
  EXPECT_TRUE((String() + String()).isEmpty());

  String s("x=");
  EXPECT_TRUE(s.append(-42));
  EXPECT_TRUE(s.append(String(" ok")));
  // Integers are appended without separators, so 1234567 stays unbroken.
  EXPECT_TRUE(s.append(1234567));  // never with separators
  EXPECT_TRUE(s.append(String()));
  EXPECT_EQ(describe(s), "x=-42 ok1234567");
}

TEST(StringEditing, AppendToItself) {
  String s("ab");
  // The first append needs a larger buffer than capacity 2; the second fits the reserved 10 and so
  // must copy from the very cells it is writing after.
  EXPECT_TRUE(s.append(s));
  EXPECT_EQ(describe(s), "abab");
  s.reserve(10);
  EXPECT_TRUE(s.append(s));  // in place this time
  EXPECT_EQ(describe(s), "abababab");
  EXPECT_EQ(s.capacity(), 10);
}

TEST(StringEditing, GrowingPastTheLongestStringFailsAndChangesNothing) {
  const std::string full(String::kMaxLength, 'x');
  String s(full.c_str());
  ASSERT_EQ(s.length(), String::kMaxLength);
  EXPECT_FALSE(s.append(String("y")));
  EXPECT_FALSE(s.insert(0, String("y")));
  EXPECT_FALSE(s.append(7));
  EXPECT_EQ(s.length(), String::kMaxLength);
  EXPECT_EQ(s.at(0), TextCell::latin('x'));
  // Each growth fails and leaves s as it was, and concatenation past the limit yields an empty
  // string.
  EXPECT_TRUE((s + String("y")).isEmpty());
  // Padded numbers can still reach a length of 32767.
  EXPECT_EQ(String::fromIntPadded(1, 32767, '0').length(), 32767);
  EXPECT_EQ(String::fromDoublePadded(1, 32767, 1, '0').length(), 32767);
}

TEST(StringEditing, Find) {
  const String s("abcabc");
  EXPECT_EQ(s.find(TextCell::latin('c')), 2);
  // Finding a cell compares its set as well as its code.
  EXPECT_EQ(s.find(TextCell{1, 'c'}), -1);
  EXPECT_EQ(String().find(TextCell::latin('a')), -1);

  struct Case {
    const char* text;
    const char* needle;
    std::int16_t from;
    std::int16_t index;
  };
  // A negative start counts from 0, a start past the last match or the end gives -1, an empty
  // needle never matches, case matters, and "bc" in set 1 does not match Latin "bc".
  const Case cases[] = {
      {"abcabc", "bc", 0, 1},   {"abcabc", "bc", 2, 4},    {"abcabc", "bc", 5, -1},
      {"abcabc", "bc", -3, 1},  {"abcabc", "bc", 100, -1}, {"abcabc", "abcabc", 0, 0},
      {"abc", "abcd", 0, -1},   {"abc", "", 0, -1},        {"", "a", 0, -1},
      {"aBc", "bc", 0, -1},     {"a|1|bc", "bc", 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << " / " << c.needle << " from " << c.from);
    EXPECT_EQ(String(c.text).find(String(c.needle), c.from), c.index);
  }
}

TEST(StringEditing, EraseClampsToTheString) {
  struct Case {
    std::int16_t first, last;
    const char* left;
  };
  // last is inclusive, so 1..3 removes b, c and d. Both ends are clamped to the string, a range
  // with first after last or wholly outside removes nothing, and the capacity never changes.
  const Case cases[] = {
      {1, 3, "aef"},      {0, 5, ""},         {-5, 1, "cdef"},    {4, 100, "abcd"},
      {3, 2, "abcdef"},   {6, 9, "abcdef"},   {-3, -1, "abcdef"}, {5, 5, "abcde"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.first << ".." << c.last);
    String s("abcdef");
    s.erase(c.first, c.last);
    EXPECT_EQ(describe(s), c.left);
    EXPECT_EQ(s.capacity(), 6);
  }
  String empty;
  empty.erase(0, 0);
  EXPECT_TRUE(empty.isEmpty());
}

TEST(StringEditing, InsertClampsTheIndex) {
  struct Case {
    const char* text;
    std::int16_t index;
    const char* inserted;
    const char* result;
  };
  // The index is clamped to the range 0 to length, so -4 inserts at the front and 99 at the end.
  const Case cases[] = {
      {"abef", 2, "cd", "abcdef"}, {"ab", 0, "x", "xab"}, {"ab", 2, "x", "abx"},
      {"ab", -4, "x", "xab"},      {"ab", 99, "x", "abx"}, {"", 0, "x", "x"},
      {"ab", 1, "", "ab"},         {"ab", 1, "|1|x", "a[1:x]b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    String s(c.text);
    EXPECT_TRUE(s.insert(c.index, String(c.inserted)));
    EXPECT_EQ(describe(s), c.result);
  }
}

TEST(StringEditing, InsertInPlaceAndIntoItself) {
  String s("ad");
  s.reserve(8);
  EXPECT_TRUE(s.insert(1, String("bc")));
  EXPECT_EQ(describe(s), "abcd");
  EXPECT_EQ(s.capacity(), 8);
  // Inserting the string into itself at 2 splits "abcd" around a copy of itself, exactly filling
  // capacity 8; the next insert needs 16 cells, so a new buffer is taken.
  EXPECT_TRUE(s.insert(2, s));
  EXPECT_EQ(describe(s), "ababcdcd");
  EXPECT_EQ(s.capacity(), 8);
  EXPECT_TRUE(s.insert(0, s));  // no room left: a new buffer
  EXPECT_EQ(describe(s), "ababcdcdababcdcd");
}

TEST(StringEditing, ReserveMovesOrCutsTheText) {
  struct Case {
    std::int16_t capacity;
    const char* kept;
    std::int16_t resulting;
  };
  // A capacity below the length cuts the text, and a negative one acts as 0.
  const Case cases[] = {{10, "abcdef", 10}, {6, "abcdef", 6}, {2, "ab", 2}, {0, "", 0}, {-5, "", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    String s("abcdef");
    EXPECT_TRUE(s.reserve(c.capacity));
    EXPECT_EQ(describe(s), c.kept);
    EXPECT_EQ(s.capacity(), c.resulting);
  }
  String s("abc");
  s.reserve(10);
  s.append(String("defg"));
  // Appending within the reserved capacity keeps it at 10.
  EXPECT_EQ(s.capacity(), 10);
  EXPECT_EQ(describe(s), "abcdefg");
}

// --- values -----------------------------------------------------------------------------------

TEST(StringValue, CopiesHaveTheirOwnCharacters) {
  const String original("abc");
  String copy(original);
  // erase(0, 0) removes the first cell, leaving "bc" before padding to "---bc"; the original must
  // not change.
  copy.erase(0, 0);
  copy.padLeft(5, TextCell::latin('-'));
  EXPECT_EQ(describe(original), "abc");
  EXPECT_EQ(describe(copy), "---bc");

  String assigned;
  assigned = original;
  assigned.insert(0, String("x"));
  EXPECT_EQ(describe(original), "abc");
  EXPECT_EQ(describe(assigned), "xabc");
}

TEST(StringValue, AssignmentReusesTheBufferAndAnEmptySourceFreesIt) {
  const std::int32_t start = deviceHeap().bytesInUse();
  String s("abcdef");
  const std::int32_t withBuffer = deviceHeap().bytesInUse();
  EXPECT_GT(withBuffer, start);
  const String shorter("xy");
  // The shorter text fits the existing capacity 6, so the buffer is reused.
  s = shorter;
  EXPECT_EQ(describe(s), "xy");
  EXPECT_EQ(s.capacity(), 6);

  const String& same = s;
  s = same;  // a string assigned to itself stays as it is
  EXPECT_EQ(describe(s), "xy");

  // An empty source frees the buffer, leaving capacity 0, and a longer source afterwards takes a
  // new one.
  s = String();
  EXPECT_TRUE(s.isEmpty());
  EXPECT_EQ(s.capacity(), 0);
  s = String("longer than six");
  EXPECT_EQ(describe(s), "longer than six");
}

TEST(StringValue, MoveLeavesTheSourceEmpty) {
  String a("abc");
  String b(std::move(a));
  EXPECT_EQ(describe(b), "abc");
  EXPECT_TRUE(a.isEmpty());
  EXPECT_EQ(a.capacity(), 0);
  a = std::move(b);
  EXPECT_EQ(describe(a), "abc");
}

TEST(StringValue, Substring) {
  struct Case {
    std::int16_t first, last;
    const char* part;
  };
  // Both ends are inclusive and clamped; an empty or outside range gives an empty string, and
  // every part's capacity equals its length.
  const Case cases[] = {{1, 3, "bcd"}, {-2, 1, "ab"}, {4, 99, "ef"}, {3, 2, ""}, {6, 8, ""}, {0, 5, "abcdef"}};
  const String source("abcdef");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.first << ".." << c.last);
    const String part(source, c.first, c.last);
    EXPECT_EQ(describe(part), c.part);
    EXPECT_EQ(part.capacity(), part.length());
  }
  EXPECT_TRUE(String(String(), 0, 0).isEmpty());
}

TEST(StringValue, AtOutsideTheStringGivesCharacterZero) {
  const String s("|1|ab");
  EXPECT_EQ(s.at(0), (TextCell{1, 'a'}));
  EXPECT_EQ(s.at(1), (TextCell{1, 'b'}));
  // Any index outside the string, including on an empty one, gives the default cell.
  EXPECT_EQ(s.at(2), TextCell{});
  EXPECT_EQ(s.at(-1), TextCell{});
  EXPECT_EQ(String().at(0), TextCell{});
}

TEST(StringValue, EqualityIsExactCharacters) {
  EXPECT_EQ(String("abc"), String("abc"));
  EXPECT_NE(String("abc"), String("ABC"));
  EXPECT_NE(String("a"), String("|1|a"));
  EXPECT_NE(String("ab"), String("abc"));
  // Two trailing zero bytes give length 0 and capacity 2, yet the result equals an empty String.
  EXPECT_EQ(String(), bytes(std::string("\0\0", 2)));  // capacity plays no part
}

// --- order ------------------------------------------------------------------------------------

TEST(StringOrder, NaturalCompare) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  // Case is ignored, and a run of digits compares by numeric value, so leading zeros and the run's
  // length do not matter: "a2b" sorts before "a10a" because 2 is less than 10, before b and a are
  // reached. A number sorts after any other character, a prefix sorts first, and set 1 comes after
  // every Latin letter.
  const Case cases[] = {
      {"WP2", "WP10", -1},
      {"Abc", "aBC", 0},
      {"A9", "A10", -1},
      {"a", "A", 0},
      {"ab", "abc", -1},
      {"A1", "AB", 1},  // a number sorts after any other character
      {"9", "a", 1},
      {"a0b", "ab", 1},  // even a lone zero
      {"", "", 0},
      {"", "a", -1},
      {"x007", "x7", 0},  // leading zeros do not count
      {"x0", "x000", 0},
      {"x01", "x2", -1},
      {"a2b", "a10a", -1},
      {"file9.txt", "file10.txt", -1},
      {"12a", "12b", -1},
      {"123456789012", "123456789013", -1},  // longer than any machine integer
      {"99999999999", "100000000000", -1},
      {"a b", "a-b", -1},
      {"e", "\xE9", -1},  // accented letters right after their base letter
      {"\xE9", "f", -1},
      {"z", "|1|a", -1},  // the second alphabet after every Latin letter
      {"\xC5", "|1|A", -1},
      {"|1|5", "|1|10", 1},  // set-1 codes are not digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " <=> " << c.b);
    EXPECT_EQ(String(c.a).compare(String(c.b)), c.order);
    // Swapping the operands must negate the result, so every case checks the order both ways.
    EXPECT_EQ(String(c.b).compare(String(c.a)), -c.order);
  }
}

TEST(StringOrder, CompareFirstUsesCollationOnly) {
  struct Case {
    const char* a;
    const char* b;
    std::int16_t n;
    int order;
  };
  // Only the first n cells count and digits are compared one by one, so "WP2" is after "WP10"
  // within three cells. A shorter string sorts first within n, and n of zero or below gives 0.
  const Case cases[] = {
      {"Abcdef", "aBCxyz", 3, 0}, {"Abcdef", "aBCxyz", 4, -1}, {"WP2", "WP10", 3, 1},
      {"ab", "abc", 5, -1},       {"abc", "ab", 3, 1},         {"ab", "ab", 9, 0},
      {"x", "y", 0, 0},           {"x", "y", -3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " <=> " << c.b << " first " << c.n);
    EXPECT_EQ(String(c.a).compareFirst(String(c.b), c.n), c.order);
  }
}

// --- parsing ----------------------------------------------------------------------------------

TEST(StringParse, ToInt) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  // Leading spaces, a sign and commas are skipped, and the first other character ends the number.
  // Only the first 14 characters count: fourteen commas and a 5 give 5, fifteen give 0, and
  // "0000000000001234" reads as 12. Out-of-range values give the nearest int32 limit.
  const Case cases[] = {
      {"123", 123},
      {"-42", -42},
      {"+7", 7},
      {"  15", 15},
      {"1,234,567", 1234567},
      {"12abc", 12},
      {"12 34", 12},  // a space after the first digit ends the number
      {"3-4", 3},
      {"1.5", 1},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {"|1|12", 0},  // digits of set 1 are not digits
      {"12|1|3", 12},
      {"0000000000001234", 12},  // only the first 14 characters count
      {",,,,,,,,,,,,,5", 5},
      {",,,,,,,,,,,,,,5", 0},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483647", std::numeric_limits<std::int32_t>::max()},
      {"2147483648", std::numeric_limits<std::int32_t>::max()},  // out of range: the nearest end
      {"-99999999999", std::numeric_limits<std::int32_t>::min()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(String(c.text).toInt(), c.value);
  }
}

TEST(StringParse, ToDouble) {
  struct Case {
    const char* text;
    double value;
  };
  // The same 14-character limit applies: "0.000000000001" is exactly 14 characters, while one more
  // zero pushes its 1 out of reach, and the ".5" of "12345678901234.5" is never read.
  const Case cases[] = {
      {"12.5", 12.5},
      {"-0.25", -0.25},
      {".5", 0.5},
      {"1,234.75", 1234.75},
      {"3.", 3},
      {"1.2.3", 1.2},
      {"  +4.5x", 4.5},
      {"42", 42},
      {"abc", 0},
      {"", 0},
      {"0.000000000001", 1e-12},  // 14 characters
      {"0.0000000000001", 0},     // the 15th is not looked at
      {"12345678901234.5", 12345678901234.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(String(c.text).toDouble(), c.value);
  }
}

TEST(StringParse, FormattedNumbersReadBack) {
  for (std::int32_t value : {0, 7, -42, 1234567, -2147483647}) {
    // Reading skips the separators the formatter writes, so each value comes back unchanged.
    EXPECT_EQ(String::fromInt32(value, true).toInt(), value);
  }
  EXPECT_DOUBLE_EQ(String::fromDouble(-1234.56, 2).toDouble(), -1234.56);
}

// --- heap -------------------------------------------------------------------------------------

class StringHeapTest : public testing::Test {
 protected:
  // Heap usage before each test, compared after the strings' scopes end.
  void SetUp() override { start_ = deviceHeap().bytesInUse(); }
  std::int32_t start_ = 0;
};

TEST_F(StringHeapTest, EveryBufferIsReturned) {
  {
    // Each string and temporary below allocates or frees at least once; all of it must be back
    // when the block ends.
    String a("Depth |1|Glubina");
    EXPECT_GT(deviceHeap().bytesInUse(), start_);
    String b = a + String::fromDouble(12.5, 1);
    b.append(-3);
    b.insert(2, a);
    b.padLeft(60, TextCell::latin(' '));
    b.erase(0, 10);
    b.reserve(5);
    String c(b, 1, 3);
    c = a;
    c = String();
    String d = String::fromNumberFitting(123.45, 3, 1);
    String e = String::fromIntPadded(42, 30, '0');
    const SharedArray<char> markup = a.toMarkup();
    EXPECT_FALSE(markup.isNull());
    String f(std::move(e));
  }
  EXPECT_EQ(deviceHeap().bytesInUse(), start_);
}

TEST_F(StringHeapTest, ExhaustedHeapLeavesStringsEmptyOrUnchanged) {
  const String existing("abc");
  String target("xy");
  String spare = bytes(std::string("ab\0\0", 4));
  // Held in an optional so the exhaustion can be ended partway through; while it lives, the
  // expectations show that no new buffer can be had.
  std::optional<test::ExhaustedHeap> exhausted(std::in_place);

  // New strings come out empty.
  EXPECT_TRUE(String("abc").isEmpty());
  EXPECT_TRUE(String(TextCell::latin('a')).isEmpty());
  EXPECT_TRUE(String(existing).isEmpty());
  EXPECT_TRUE(String(existing, 0, 1).isEmpty());
  EXPECT_TRUE((existing + existing).isEmpty());
  EXPECT_TRUE(String::fromInt32(5).isEmpty());
  EXPECT_TRUE(String::fromDouble(1.5, 1).isEmpty());
  EXPECT_TRUE(String::fromIntPadded(42, 5, '0').isEmpty());  // not a row of pad characters
  EXPECT_TRUE(String::fromDoublePadded(4.2, 5, 1, ' ').isEmpty());
  EXPECT_TRUE(String::fromNumberFitting(4.2, 3, 1).isEmpty());
  EXPECT_TRUE(existing.toMarkup().isNull());

  // Existing strings stay as they were.
  EXPECT_FALSE(target.append(existing));
  EXPECT_FALSE(target.append(12));
  EXPECT_FALSE(target.insert(1, existing));
  EXPECT_FALSE(target.padLeft(5, TextCell::latin('0')));
  EXPECT_FALSE(target.reserve(20));
  // Three cells do not fit target's capacity of 2, so the assignment cannot take effect and target
  // keeps "xy".
  target = existing;
  EXPECT_EQ(describe(target), "xy");
  EXPECT_EQ(target.capacity(), 2);

  // What needs no new buffer still works.
  spare = existing;  // fits the capacity
  EXPECT_EQ(describe(spare), "abc");
  EXPECT_TRUE(spare.padLeft(2, TextCell::latin('0')));
  EXPECT_EQ(describe(spare), "ab");
  EXPECT_TRUE(spare.insert(0, String("")));
  // erase(0, 0) removes the first cell of "ab", leaving "b".
  spare.erase(0, 0);
  EXPECT_EQ(describe(spare), "b");
  EXPECT_EQ(existing.compare(String()), 1);

  exhausted.reset();
  // The heap must be intact once the exhaustion is lifted, and the same append that failed now
  // succeeds.
  EXPECT_TRUE(deviceHeap().isConsistent());
  EXPECT_TRUE(target.append(existing));
  EXPECT_EQ(describe(target), "xyabc");
}

// A number whose buffer cannot be had must not come out as a row of pad characters, even when
// the heap still has room for the padding alone.
TEST_F(StringHeapTest, NumberWithoutItsBufferIsNotReplacedByPadding) {
  // A hole that serves a buffer of a few cells but not the 14 a number text takes.
  {
    // Allocating 18 bytes and freeing them after the heap is exhausted leaves one free block of
    // that size and nothing else.
    void* hole = deviceHeap().newObject(18);
    ASSERT_NE(hole, nullptr);
    const test::ExhaustedHeap exhausted;
    deviceHeap().deleteObject(hole);
    ASSERT_FALSE(String("abcd").isEmpty());  // the hole is there

    EXPECT_TRUE(String::fromIntPadded(42, 5, '0').isEmpty());
    EXPECT_TRUE(String::fromDoublePadded(4.2, 3, 1, ' ').isEmpty());
    String s;
    EXPECT_FALSE(s.append(42));
    EXPECT_TRUE(s.isEmpty());
  }
  // The hole and the exhaustion are released at the end of the block, so the heap must be back at
  // its starting usage.
  EXPECT_EQ(deviceHeap().bytesInUse(), start_);
}

}  // namespace
}  // namespace r50

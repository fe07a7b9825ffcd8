#include "foundation/Collation.h"

namespace r50 {
namespace {

using Table = std::array<std::uint16_t, kCollationTableSize>;

// Gives a run of consecutive codes of set 0 the weights first, first + step, ...
constexpr void setRun(Table& table, int firstCode, int lastCode, int firstWeight, int step) {
  for (int code = firstCode; code <= lastCode; ++code) {
    table[static_cast<std::size_t>(code)] =
        static_cast<std::uint16_t>(firstWeight + (code - firstCode) * step);
  }
}

// A Latin-1 capital and its small letter, 0x20 above it, weigh the same.
constexpr void setBothCases(Table& table, int capital, int weight) {
  table[static_cast<std::size_t>(capital)] = static_cast<std::uint16_t>(weight);
  table[static_cast<std::size_t>(capital + 0x20)] = static_cast<std::uint16_t>(weight);
}

constexpr Table makeTable() {
  Table table{};
  for (auto& weight : table) weight = kCollationUnlisted;

  // Set 0: control codes 2..6 come first, code 1 last but one.
  setRun(table, 2, 6, 1, 1);
  table[1] = 32766;

  // Blanks, then the punctuation and symbols in code order, group after group.
  table['\n'] = 10;
  table['\r'] = 10;
  table[' '] = 10;
  setRun(table, 0x21, 0x2F, 20, 10);
  setRun(table, 0x3A, 0x40, 170, 10);
  setRun(table, 0x5B, 0x60, 240, 10);
  setRun(table, 0x7B, 0x7E, 300, 10);
  table[0xA1] = 340;  // inverted exclamation mark
  table[0xB0] = 350;  // degree sign
  table[0xBF] = 360;  // inverted question mark

  setRun(table, '0', '9', 370, 10);

  // Letters 10 apart, capital and small alike; 610 stays free for N with tilde.
  for (int i = 0; i < 26; ++i) setBothCases(table, 'A' + i, 470 + 10 * i + (i >= 'O' - 'A' ? 10 : 0));

  // Accented letters right after their base letter.
  for (int i = 0; i < 5; ++i) setBothCases(table, 0xC0 + i, 472 + i);  // A grave .. A diaeresis
  setBothCases(table, 0xC7, 492);                                       // C cedilla
  for (int i = 0; i < 4; ++i) setBothCases(table, 0xC8 + i, 512 + i);  // E grave .. E diaeresis
  for (int i = 0; i < 4; ++i) setBothCases(table, 0xCC + i, 552 + i);  // I grave .. I diaeresis
  setBothCases(table, 0xD1, 610);                                       // N tilde
  for (int i = 0; i < 5; ++i) setBothCases(table, 0xD2 + i, 622 + i);  // O grave .. O diaeresis
  for (int i = 0; i < 4; ++i) setBothCases(table, 0xD9 + i, 682 + i);  // U grave .. U diaeresis
  setBothCases(table, 0xDD, 722);                                       // Y acute
  table[0xDF] = 662;                                                    // sharp s
  // The Nordic letters follow Z in the Danish order: AE, O stroke, A ring; then eth.
  setBothCases(table, 0xC6, 740);
  setBothCases(table, 0xD8, 750);
  setBothCases(table, 0xC5, 760);
  setBothCases(table, 0xD0, 770);

  // Set 1: the fonts draw the second alphabet's letters at these codes. Those at the Latin letter
  // positions come in capital and small pairs and sort in code order from 1470; the letters at the
  // remaining codes follow them. Every other code of the set (the space among them) is unlisted.
  constexpr std::size_t set1 = 256;
  for (int i = 0; i < 26; ++i) {
    const auto weight = static_cast<std::uint16_t>(1470 + 10 * i);
    table[set1 + static_cast<std::size_t>('A' + i)] = weight;
    table[set1 + static_cast<std::size_t>('a' + i)] = weight;
  }
  constexpr int kFurtherLetters[] = {'@', '^', '!', '#', '$', '%', '&', '1', '2', '3', '4', '5', '6', '7'};
  int weight = 1730;
  for (int code : kFurtherLetters) {
    table[set1 + static_cast<std::size_t>(code)] = static_cast<std::uint16_t>(weight);
    weight += 5;
  }
  return table;
}

constexpr Table kTable = makeTable();

}  // namespace

const std::array<std::uint16_t, kCollationTableSize>& collationTable() {
  return kTable;
}

std::uint16_t collationWeight(TextCell cell) {
  // Only sets 0 and 1 have weights; any other set would index past the table.
  if (cell.set > 1) return kCollationUnlisted;
  return kTable[static_cast<std::size_t>(cell.set) * 256 + cell.code];
}

}  // namespace r50

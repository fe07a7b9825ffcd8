#pragma once

#include <cstdint>

namespace r50 {

// One character of the unit's text: a glyph set and a character code in that set. Set 0 is the
// Latin-1 alphabet; set 1 is the second alphabet of the bitmap fonts (the Russian letters).
// Stored as the byte pair {set, code}. Where a character travels as one 16-bit value, the low
// byte is the set and the high byte the code.
struct TextCell {
  std::uint8_t set = 0;
  std::uint8_t code = 0;

  static constexpr TextCell fromValue(std::uint16_t value) {
    return TextCell{static_cast<std::uint8_t>(value & 0xFFu), static_cast<std::uint8_t>(value >> 8)};
  }
  // A character of the Latin-1 set.
  static constexpr TextCell latin(std::uint8_t code) { return TextCell{0, code}; }

  constexpr std::uint16_t value() const {
    return static_cast<std::uint16_t>(set | (code << 8));
  }
  // Only the Latin-1 digits count as digits: numbers are always written in set 0.
  constexpr bool isDigit() const { return set == 0 && code >= '0' && code <= '9'; }

  friend constexpr bool operator==(TextCell a, TextCell b) = default;
};

static_assert(sizeof(TextCell) == 2, "a text cell is the byte pair {set, code}");

}  // namespace r50

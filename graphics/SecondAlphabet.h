#pragma once

#include <array>
#include <cstdint>

namespace r50 {

// Glyph set 1 of the bitmap fonts: the second alphabet of the Russian texts. Its 66 letters are
// addressed by Latin codes: the 33 small letters sit on the codes of "a" to "z" and "1" to "7",
// the 33 capitals on "A" to "Z" and the seven further codes "!", "#", "$", "%", "&", "@" and "^".
// The letters on "a" to "z" follow the old KOI-7 Latin addressing (a = а, w = в, v = ж, q = я...),
// so Russian strings stay half-readable in the tables.
//
// This table is the only place that says which letter a set-1 code stands for: the font
// generator draws every set-1 glyph from it, and text entry takes its case pairs from it.
struct SecondAlphabetLetter {
  std::uint8_t small;        // set-1 code of the small letter
  std::uint8_t capital;      // set-1 code of the capital
  char32_t smallLetter;      // the Cyrillic letter it shows (Unicode)
  char32_t capitalLetter;
};

inline constexpr std::array<SecondAlphabetLetter, 33> kSecondAlphabet{{
    {'a', 'A', U'а', U'А'}, {'b', 'B', U'б', U'Б'}, {'w', 'W', U'в', U'В'},
    {'g', 'G', U'г', U'Г'}, {'d', 'D', U'д', U'Д'}, {'e', 'E', U'е', U'Е'},
    {'1', '!', U'ё', U'Ё'}, {'v', 'V', U'ж', U'Ж'}, {'z', 'Z', U'з', U'З'},
    {'i', 'I', U'и', U'И'}, {'j', 'J', U'й', U'Й'}, {'k', 'K', U'к', U'К'},
    {'l', 'L', U'л', U'Л'}, {'m', 'M', U'м', U'М'}, {'n', 'N', U'н', U'Н'},
    {'o', 'O', U'о', U'О'}, {'p', 'P', U'п', U'П'}, {'r', 'R', U'р', U'Р'},
    {'s', 'S', U'с', U'С'}, {'t', 'T', U'т', U'Т'}, {'u', 'U', U'у', U'У'},
    {'f', 'F', U'ф', U'Ф'}, {'h', 'H', U'х', U'Х'}, {'c', 'C', U'ц', U'Ц'},
    {'2', '#', U'ч', U'Ч'}, {'3', '$', U'ш', U'Ш'}, {'4', '%', U'щ', U'Щ'},
    {'5', '&', U'ъ', U'Ъ'}, {'y', 'Y', U'ы', U'Ы'}, {'x', 'X', U'ь', U'Ь'},
    {'6', '^', U'э', U'Э'}, {'7', '@', U'ю', U'Ю'}, {'q', 'Q', U'я', U'Я'},
}};

// The Cyrillic letter a set-1 code shows; 0 for a code without a letter (the space, code 32,
// is a blank glyph of its own).
constexpr char32_t secondAlphabetLetter(std::uint8_t code) {
  for (const SecondAlphabetLetter& letter : kSecondAlphabet) {
    if (letter.small == code) return letter.smallLetter;
    if (letter.capital == code) return letter.capitalLetter;
  }
  return 0;
}

// Case maps of set 1 for text entry: the code of the capital of a small letter and back. A code
// that is not a letter of that case comes back unchanged.
constexpr std::uint8_t secondAlphabetUpper(std::uint8_t code) {
  for (const SecondAlphabetLetter& letter : kSecondAlphabet) {
    if (letter.small == code) return letter.capital;
  }
  return code;
}
constexpr std::uint8_t secondAlphabetLower(std::uint8_t code) {
  for (const SecondAlphabetLetter& letter : kSecondAlphabet) {
    if (letter.capital == code) return letter.small;
  }
  return code;
}

}  // namespace r50

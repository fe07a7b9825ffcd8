#pragma once

#include <array>
#include <cstdint>

#include "foundation/String.h"

namespace r50 {

// The languages of the unit, in the fixed order of every string table row.
enum class LanguageIndex : std::uint8_t {
  English = 0,
  French = 1,
  German = 2,
  Spanish = 3,
  Italian = 4,
  Danish = 5,
  Swedish = 6,
  Russian = 7,
  Czech = 8,
  Dutch = 9,
  Finnish = 10,
};

inline constexpr int kLanguageCount = 11;

// One user-visible text in all eleven languages: 8-bit texts with the glyph-set markup ("|1|"
// switches to the second alphabet, which the Russian texts use; "|0|" and any other digit back to
// set 0). A missing translation (a null entry) shows the English text; a text that is empty on
// purpose stays empty.
struct LocalizedText {
  std::array<const char*, kLanguageCount> texts{};

  // The text of a language as a String. A language index outside the row gives English.
  String text(LanguageIndex language) const;
  String text(int languageIndex) const;
};

}  // namespace r50

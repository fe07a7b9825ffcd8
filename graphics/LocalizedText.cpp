#include "graphics/LocalizedText.h"

namespace r50 {

String LocalizedText::text(int languageIndex) const {
  if (languageIndex < 0 || languageIndex >= kLanguageCount) languageIndex = 0;
  // A missing translation (null) shows the English text; an empty one stays empty.
  const char* text = texts[static_cast<std::size_t>(languageIndex)];
  return String(text != nullptr ? text : texts[0]);
}

String LocalizedText::text(LanguageIndex language) const {
  return text(static_cast<int>(language));
}

}  // namespace r50

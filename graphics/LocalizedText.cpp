#include "graphics/LocalizedText.h"

namespace r50 {

String LocalizedText::text(int languageIndex) const {
  if (languageIndex < 0 || languageIndex >= kLanguageCount) languageIndex = 0;
  return String(texts[static_cast<std::size_t>(languageIndex)]);
}

String LocalizedText::text(LanguageIndex language) const {
  return text(static_cast<int>(language));
}

}  // namespace r50

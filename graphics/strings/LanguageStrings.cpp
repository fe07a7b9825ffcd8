#include "graphics/strings/LanguageStrings.h"

namespace r50::strings {

// Russian "Язык"; this row has no Czech entry.
const LocalizedText kLanguage{{
    "Language", "Langue", "Sprache", "Idioma", "Lingua", "Sprog", "Spr\xE5k", "|1|Qzyk", "",
    "Taal", "Kieli",
}};

// French and Spanish with their Latin-1 letters, Russian "Русский" in the second alphabet, and
// Czech "Čeština", whose letters outside Latin-1 are marked "|2|" and show as the plain letter.
const std::array<const char*, kLanguageCount> kLanguageNames{
    "English", "Fran\xE7" "ais", "Deutsch", "Espa\xF1ol", "Italiano", "Dansk", "Svenska",
    "|1|Russkij", "|2|C|0|e|2|s|0|tina", "Nederlands", "Suomi",
};

}  // namespace r50::strings

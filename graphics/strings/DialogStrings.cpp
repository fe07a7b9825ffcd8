#include "graphics/strings/LanguageStrings.h"

namespace r50::strings {

// Russian "Да", "Нет", "ОК" and "Отмена"; Czech "Zrušit" with its š marked as set 2.
const LocalizedText kYes{{"Yes", "Oui", "Ja", "S\xED", "S\xEC", "Ja", "Ja", "|1|Da", "Ano", "Ja", "Kyll\xE4"}};
const LocalizedText kNo{{"No", "Non", "Nein", "No", "No", "Nej", "Nej", "|1|Net", "Ne", "Nee", "Ei"}};
const LocalizedText kOk{{"OK", "OK", "OK", "OK", "OK", "OK", "OK", "|1|OK", "OK", "OK", "OK"}};
const LocalizedText kCancel{{
    "Cancel", "Annuler", "Abbrechen", "Cancelar", "Annulla", "Annuller", "Avbryt", "|1|Otmena", "Zru|2|s|0|it",
    "Annuleren", "Peruuta",
}};

}  // namespace r50::strings

#include "graphics/strings/LanguageStrings.h"

namespace r50::strings {

// Russian "Сонар".
const LocalizedText kSonarMode{{
    "Sonar", "Sondeur", "Sonar", "Sonda", "Ecoscandaglio", "Ekkolod", "Ekolod", "|1|Sonar", "Sonar", "Sonar",
    "Luotain",
}};

// Russian "Полный сонар".
const LocalizedText kFullSonarChart{{
    "Full Sonar Chart", "Sondeur plein", "Echolot voll", "Sonda completa", "Ecoscandaglio pieno",
    "Fuldt ekkolod", "Helt ekolod", "|1|Polnyj sonar", "Cel\xFD sonar", "Volledige sonar", "Koko luotain",
}};

// Russian "Сонар с лупой".
const LocalizedText kSplitZoomSonarChart{{
    "Split Zoom Sonar Chart", "Sondeur avec zoom", "Echolot mit Zoom", "Sonda con zoom",
    "Ecoscandaglio con zoom", "Ekkolod med zoom", "Ekolod med zoom", "|1|Sonar s lupoj", "Sonar s lupou",
    "Sonar met zoom", "Luotain ja zoomaus",
}};

// Russian "Цифровые данные".
const LocalizedText kDigitalData{{
    "Digital Data", "Donn\xE9" "es num\xE9riques", "Digitale Daten", "Datos digitales", "Dati digitali",
    "Digitale data", "Digitala data", "|1|Cifrowye dannye", "Digit\xE1ln\xED data", "Digitale gegevens",
    "Digitaalinen data",
}};

// The same name in every language.
const LocalizedText kGlowplot{{
    "Glowplot", "Glowplot", "Glowplot", "Glowplot", "Glowplot", "Glowplot", "Glowplot", "Glowplot", "Glowplot",
    "Glowplot", "Glowplot",
}};

}  // namespace r50::strings

#include "graphics/strings/LanguageStrings.h"

namespace r50::strings {

// Russian "Эхограмма".
const LocalizedText kSonarChart{{
    "Sonar Chart", "Graphique sonar", "Echolotbild", "Gr\xE1" "fico de sonda", "Grafico ecoscandaglio",
    "Ekkolodsbillede", "Ekolodsbild", "|1|^hogramma", "Sonarov\xFD graf", "Sonarbeeld", "Kaikuluotainkuva",
}};

// Russian "Эхограмма - стоп".
const LocalizedText kSonarChartStopped{{
    "Sonar Chart - Stopped", "Graphique sonar - Arr\xEAt\xE9", "Echolotbild - Gestoppt", "Gr\xE1" "fico de sonda - Parado",
    "Grafico ecoscandaglio - Fermo", "Ekkolodsbillede - Stoppet", "Ekolodsbild - Stoppad", "|1|^hogramma - stop",
    "Sonarov\xFD graf - Zastaveno", "Sonarbeeld - Gestopt", "Kaikuluotainkuva - Pys\xE4ytetty",
}};

// Russian "Вопрос".
const LocalizedText kQuestion{{
    "Question", "Question", "Frage", "Pregunta", "Domanda", "Sp\xF8rgsm\xE5l", "Fr\xE5ga", "|1|Wopros", "Ot\xE1zka",
    "Vraag", "Kysymys",
}};

// Russian "Автодиапазон должен быть выключен для ручной настройки лупы. Выключить автодиапазон?"
const LocalizedText kAutoRangeZoomQuestion{{
    "Auto range must be off to manually adjust zoomed views. Disable auto range?",
    "La plage auto doit \xEAtre coup\xE9" "e pour r\xE9gler le zoom \xE0 la main. Couper la plage auto ?",
    "Die automatische Bereichswahl muss zum Verstellen des Zooms aus sein. Ausschalten?",
    "El rango autom\xE1tico debe estar apagado para ajustar el zoom a mano. \xBF" "Apagarlo?",
    "La scala automatica deve essere spenta per regolare lo zoom a mano. Spegnerla?",
    "Auto-omr\xE5" "de skal v\xE6re sl\xE5" "et fra for at flytte zoom manuelt. Sl\xE5 det fra?",
    "Autoomr\xE5" "de m\xE5ste vara av f\xF6r att flytta zoom manuellt. St\xE4nga av det?",
    "|1|Awtodiapazon dolven bytx wykl7" "2en dlq ru2noj nastrojki lupy. Wykl72itx awtodiapazon?",
    "Pro posun zoomu mus\xED b\xFDt automatick\xFD rozsah vypnut. Vypnout?",
    "Automatisch bereik moet uit staan om de zoom handmatig te verschuiven. Uitzetten?",
    "Automaattinen alue on suljettava zoomin siirt\xE4miseksi k\xE4sin. Suljetaanko?",
}};

// Written down the zone alarm bar; Russian "Тревога".
const LocalizedText kZoneBarAlarm{{
    "ALARM", "ALARME", "ALARM", "ALARMA", "ALLARME", "ALARM", "LARM", "|1|TREWOGA", "POPLACH", "ALARM",
    "H\xC4LYTYS",
}};

// The depth box's title; Russian "Глубина".
const LocalizedText kDepth{{
    "Depth", "Profondeur", "Tiefe", "Profundidad", "Profondit\xE0", "Dybde", "Djup", "|1|Glubina", "Hloubka", "Diepte",
    "Syvyys",
}};

// The depth units: feet, fathoms and metres; Russian "фут", "саж" and "м".
const std::array<LocalizedText, 3> kDepthUnits{{
    {{"ft", "pi", "ft", "ft", "ft", "fod", "fot", "|1|fut", "ft", "ft", "ft"}},
    {{"fa", "bra", "fa", "bz", "bs", "fv", "fm", "|1|sav", "s\xE1h", "vd", "syl"}},
    {{"m", "m", "m", "m", "m", "m", "m", "|1|m", "m", "m", "m"}},
}};

}  // namespace r50::strings

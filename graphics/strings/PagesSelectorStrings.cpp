#include "graphics/strings/LanguageStrings.h"

namespace r50::strings {

// The MODE key is the key marked PAGES. Russian "Нажмите MODE ещё раз, чтобы сменить активное
// окно."
const LocalizedText kPaneSwitchHint{{
    "Press the MODE key again to change the active window.",
    "Appuyez de nouveau sur MODE pour changer la fen\xEAtre active.",
    "MODE erneut dr\xFC" "cken, um das aktive Fenster zu wechseln.",
    "Pulse MODE otra vez para cambiar la ventana activa.",
    "Premere di nuovo MODE per cambiare la finestra attiva.",
    "Tryk p\xE5 MODE igen for at skifte det aktive vindue.",
    "Tryck p\xE5 MODE igen f\xF6r att byta aktivt f\xF6nster.",
    "|1|Navmite |0|MODE |1|e41 raz|0|, |1|2toby smenitx aktiwnoe okno|0|.",
    "Stiskem MODE znovu vyberete jin\xE9 aktivn\xED okno.",
    "Druk nogmaals op MODE om het actieve venster te wisselen.",
    "Vaihda aktiivinen ikkuna painamalla MODE uudelleen.",
}};

}  // namespace r50::strings

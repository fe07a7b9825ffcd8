#include "graphics/strings/SoftwareUpdateStrings.h"

namespace r50::strings {

// Russian rows in the second alphabet after "|1|", with Latin words and punctuation back in set
// 0; Czech letters outside Latin-1 are marked "|2|" and show as the plain letter.

// Russian "Обновление ПО".
const LocalizedText kSoftwareUpdate{{
    "Software Update",
    "Mise \xE0 jour du logiciel",
    "Software-Update",
    "Actualizaci\xF3n de software",
    "Aggiornamento software",
    "Softwareopdatering",
    "Programuppdatering",
    "|1|Obnowlenie PO",
    "Aktualizace softwaru",
    "Software-update",
    "Ohjelmistop\xE4ivitys",
}};

// Russian "Идёт обновление программы...".
const LocalizedText kUpdateInProgress{{
    "A software update is in progress...",
    "Mise \xE0 jour du logiciel en cours...",
    "Ein Software-Update wird ausgef\xFChrt...",
    "Actualizaci\xF3n de software en curso...",
    "Aggiornamento software in corso...",
    "En softwareopdatering er i gang...",
    "En programuppdatering p\xE5g\xE5r...",
    "|1|Id1t obnowlenie programmy|0|...",
    "Prob\xEDh\xE1 aktualizace softwaru...",
    "Er wordt software bijgewerkt...",
    "Ohjelmistop\xE4ivitys on k\xE4ynniss\xE4...",
}};

// Russian "Ход"; Czech "Průběh".
const LocalizedText kUpdateProgress{{
    "Progress",
    "Progression",
    "Fortschritt",
    "Progreso",
    "Avanzamento",
    "Fremskridt",
    "F\xF6rlopp",
    "|1|Hod",
    "Pr|2|u|0|b|2|e|0|h",
    "Voortgang",
    "Edistyminen",
}};

// Russian "Ошибка CRC".
const LocalizedText kUpdateCrcFailed{{
    "CRC Failed",
    "\xC9" "chec du CRC",
    "CRC-Fehler",
    "Error de CRC",
    "Errore CRC",
    "CRC-fejl",
    "CRC-fel",
    "|1|O3ibka |0|CRC",
    "Chyba CRC",
    "CRC-fout",
    "CRC-virhe",
}};

// Russian "Другой прибор". The Russian ("another device") and Czech ("another product") rows are
// shorter than a word-for-word "wrong product", so that the widest pair after them still fits.
const LocalizedText kUpdateWrongProduct{{
    "Wrong product",
    "Mauvais produit",
    "Falsches Produkt",
    "Producto err\xF3neo",
    "Prodotto errato",
    "Forkert produkt",
    "Fel produkt",
    "|1|Drugoj pribor",
    "Jin\xFD produkt",
    "Verkeerd product",
    "V\xE4\xE4r\xE4 tuote",
}};

}  // namespace r50::strings

#include "graphics/strings/AlarmStrings.h"

namespace r50::strings {

// Russian rows in the second alphabet after "|1|", with digits, Latin words and punctuation back
// in set 0; Czech letters outside Latin-1 are marked "|2|" and show as the plain letter.

// Deep Alarm; Russian "Большая глубина".
const LocalizedText kDeepAlarm{{
    "Deep Alarm",
    "Alarme profondeur",
    "Tiefenalarm",
    "Alarma de profundidad",
    "Allarme profondit\xE0",
    "Dybdealarm",
    "Djuplarm",
    "|1|Bolx3aq glubina",
    "Alarm hloubky",
    "Dieptealarm",
    "Syvyysh\xE4lytys",
}};

// Shallow Alarm; Russian "Мелководье".
const LocalizedText kShallowAlarm{{
    "Shallow Alarm",
    "Alarme haut-fond",
    "Flachwasseralarm",
    "Alarma de baj\xEDo",
    "Allarme bassofondo",
    "Lavvandsalarm",
    "Grundlarm",
    "|1|Melkowodxe",
    "Alarm m|2|e|0|l|2|c|0|iny",
    "Ondiepte-alarm",
    "Matalikkoh\xE4lytys",
}};

// MMC card: 10 minutes; Russian "Записи эхолота на карту MMC осталось менее 10 минут.".
const LocalizedText kCardTenMinutes{{
    "Less than 10 minutes remaining of sonar chart logging to the MMC card.",
    "Moins de 10 minutes d'enregistrement du sondeur restantes sur la carte MMC.",
    "Weniger als 10 Minuten Sonaraufzeichnung auf der MMC-Karte \xFC" "brig.",
    "Quedan menos de 10 minutos de registro del sonar en la tarjeta MMC.",
    "Meno di 10 minuti di registrazione sonar rimasti sulla scheda MMC.",
    "Under 10 minutters ekkolodsoptagelse tilbage p\xE5 MMC-kortet.",
    "Mindre \xE4n 10 minuter ekolodsinspelning kvar p\xE5 MMC-kortet.",
    "|1|Zapisi 6holota na kartu |0|MMC |1|ostalosx menee |0|10 |1|minut|0|.",
    "Na kart|2|e|0| MMC zb\xFDv\xE1 m\xE9n|2|e|0| ne|2|z|0| 10 minut z\xE1znamu sonaru.",
    "Minder dan 10 minuten sonaropname over op de MMC-kaart.",
    "MMC-kortilla alle 10 minuuttia kaikuluotaimen tallennusaikaa j\xE4ljell\xE4.",
}};

// MMC card: 5 minutes; Russian "Записи эхолота на карту MMC осталось менее 5 минут.".
const LocalizedText kCardFiveMinutes{{
    "Less than 5 minutes remaining of sonar chart logging to the MMC card.",
    "Moins de 5 minutes d'enregistrement du sondeur restantes sur la carte MMC.",
    "Weniger als 5 Minuten Sonaraufzeichnung auf der MMC-Karte \xFC" "brig.",
    "Quedan menos de 5 minutos de registro del sonar en la tarjeta MMC.",
    "Meno di 5 minuti di registrazione sonar rimasti sulla scheda MMC.",
    "Under 5 minutters ekkolodsoptagelse tilbage p\xE5 MMC-kortet.",
    "Mindre \xE4n 5 minuter ekolodsinspelning kvar p\xE5 MMC-kortet.",
    "|1|Zapisi 6holota na kartu |0|MMC |1|ostalosx menee |0|5 |1|minut|0|.",
    "Na kart|2|e|0| MMC zb\xFDv\xE1 m\xE9n|2|e|0| ne|2|z|0| 5 minut z\xE1znamu sonaru.",
    "Minder dan 5 minuten sonaropname over op de MMC-kaart.",
    "MMC-kortilla alle 5 minuuttia kaikuluotaimen tallennusaikaa j\xE4ljell\xE4.",
}};

// Demo Mode; Russian "Демо-режим".
const LocalizedText kDemoMode{{
    "Demo Mode",
    "Mode d\xE9mo",
    "Demomodus",
    "Modo demo",
    "Modalit\xE0 demo",
    "Demotilstand",
    "Demol\xE4ge",
    "|1|Demo|0|-|1|revim",
    "Demo re|2|z|0|im",
    "Demomodus",
    "Esittelytila",
}};

// Anchor Alarm; Russian "Якорная тревога".
const LocalizedText kAnchorAlarm{{
    "Anchor Alarm",
    "Alarme de mouillage",
    "Ankeralarm",
    "Alarma de fondeo",
    "Allarme ancora",
    "Ankeralarm",
    "Ankarlarm",
    "|1|Qkornaq trewoga",
    "Alarm kotvy",
    "Ankeralarm",
    "Ankkurih\xE4lytys",
}};

// Simulator Mode; Russian "Режим симулятора".
const LocalizedText kSimulatorMode{{
    "Simulator Mode",
    "Mode simulateur",
    "Simulatormodus",
    "Modo simulador",
    "Modalit\xE0 simulatore",
    "Simulatortilstand",
    "Simulatorl\xE4ge",
    "|1|Revim simulqtora",
    "Re|2|z|0|im simul\xE1toru",
    "Simulatormodus",
    "Simulaattoritila",
}};

// Low Battery; Russian "Батарея разряжена".
const LocalizedText kLowBattery{{
    "Low Battery",
    "Batterie faible",
    "Batterie schwach",
    "Bater\xED" "a baja",
    "Batteria scarica",
    "Lavt batteri",
    "L\xE5gt batteri",
    "|1|Batareq razrqvena",
    "Slab\xE1 baterie",
    "Batterij bijna leeg",
    "Akku v\xE4hiss\xE4",
}};

// Shut Down Imminent; Russian "Скорое отключение".
const LocalizedText kShutDownImminent{{
    "Shut Down Imminent",
    "Arr\xEAt imminent",
    "Abschaltung steht bevor",
    "Apagado inminente",
    "Spegnimento imminente",
    "Slukker om lidt",
    "St\xE4ngs av snart",
    "|1|Skoroe otkl72enie",
    "Brzk\xE9 vypnut\xED",
    "Schakelt zo uit",
    "Sammuu pian",
}};

// Data storage space is low.; Russian "Мало места для хранения данных.".
const LocalizedText kStorageLow{{
    "Data storage space is low.",
    "Espace de stockage presque plein.",
    "Speicherplatz wird knapp.",
    "Queda poco espacio de almacenamiento.",
    "Spazio di memoria quasi esaurito.",
    "Lidt lagerplads tilbage.",
    "Lite lagringsutrymme kvar.",
    "|1|Malo mesta dlq hraneniq dannyh|0|.",
    "Doch\xE1z\xED m\xEDsto pro ukl\xE1" "d\xE1n\xED dat.",
    "Weinig opslagruimte over.",
    "Tallennustila on v\xE4hiss\xE4.",
}};

// Press the MENU key again; Russian "Нажмите MENU ещё раз для входа в главное меню.".
const LocalizedText kPressMenuAgain{{
    "Press the MENU key again to access the main menu.",
    "Appuyez de nouveau sur MENU pour ouvrir le menu principal.",
    "MENU-Taste erneut dr\xFC" "cken, um das Hauptmen\xFC zu \xF6" "ffnen.",
    "Pulse MENU otra vez para abrir el men\xFA principal.",
    "Premere di nuovo MENU per aprire il menu principale.",
    "Tryk p\xE5 MENU igen for at \xE5" "bne hovedmenuen.",
    "Tryck p\xE5 MENU igen f\xF6r att \xF6ppna huvudmenyn.",
    "|1|Navmite |0|MENU |1|e41 raz dlq whoda w glawnoe men7|0|.",
    "Stiskn|2|e|0|te znovu MENU pro vstup do hlavn\xEDho menu.",
    "Druk nogmaals op MENU voor het hoofdmenu.",
    "Paina MENU uudelleen avataksesi p\xE4\xE4valikon.",
}};

// Alarm; Russian "Тревога".
const LocalizedText kAlarmTitle{{
    "Alarm",
    "Alarme",
    "Alarm",
    "Alarma",
    "Allarme",
    "Alarm",
    "Larm",
    "|1|Trewoga",
    "Alarm",
    "Alarm",
    "H\xE4lytys",
}};

}  // namespace r50::strings

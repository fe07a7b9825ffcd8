#include "graphics/strings/DataStrings.h"

namespace r50::strings {

// Rows in the fixed language order. Russian in the second alphabet after "|1|", digits and
// punctuation back in set 0 (the digits of set 1 are letters); Czech letters outside Latin-1 are
// marked "|2|" and show as the plain letter. Names stay short enough for a 90 pixel data box.

// Russian "Скорость".
const LocalizedText kWaterSpeed{{
    "Water Speed", "Vitesse eau", "Fahrt i. W.", "Velocidad agua", "Velocit\xE0 acqua", "Fart i vand",
    "Fart i vatten", "|1|Skorostx", "Rychlost", "Vaart", "Nopeus",
}};

// Russian "Темп. воды".
const LocalizedText kWaterTemperature{{
    "Water Temperature", "Temp. eau", "Wassertemp.", "Temp. agua", "Temp. acqua", "Vandtemp.", "Vattentemp.",
    "|1|Temp|0|. |1|wody", "Teplota vody", "Watertemp.", "Veden l\xE4mp\xF6",
}};

// Russian "Температура 2".
const LocalizedText kTemperature2{{
    "Temperature 2", "Temp\xE9rature 2", "Temperatur 2", "Temperatura 2", "Temperatura 2", "Temperatur 2",
    "Temperatur 2", "|1|Temperatura |0|2", "Teplota 2", "Temperatuur 2", "L\xE4mp\xF6tila 2",
}};

// Russian "Температура 3".
const LocalizedText kTemperature3{{
    "Temperature 3", "Temp\xE9rature 3", "Temperatur 3", "Temperatura 3", "Temperatura 3", "Temperatur 3",
    "Temperatur 3", "|1|Temperatura |0|3", "Teplota 3", "Temperatuur 3", "L\xE4mp\xF6tila 3",
}};

// Russian "Дистанция".
const LocalizedText kWaterDistance{{
    "Water Distance", "Distance", "Distanz", "Distancia", "Distanza", "Distance", "Distans", "|1|Distanciq",
    "Vzd\xE1lenost", "Afstand", "Matka",
}};

// Russian "Напряжение"; Czech "Napájení".
const LocalizedText kVoltage{{
    "Voltage", "Tension", "Spannung", "Voltaje", "Tensione", "Sp\xE6nding", "Sp\xE4nning", "|1|Naprqvenie",
    "Nap\xE1jen\xED", "Spanning", "J\xE4nnite",
}};

// Russian "СК", "Т2", "Т3", "ДСТ".
const LocalizedText kWaterSpeedShort{{
    "W SPD", "VIT", "FDW", "VEL", "VEL", "FART", "FART", "|1|SK", "RYCH", "VRT", "NOP",
}};
const LocalizedText kTemperature2Short{{
    "T2", "T2", "T2", "T2", "T2", "T2", "T2", "|1|T|0|2", "T2", "T2", "T2",
}};
const LocalizedText kTemperature3Short{{
    "T3", "T3", "T3", "T3", "T3", "T3", "T3", "|1|T|0|3", "T3", "T3", "T3",
}};
const LocalizedText kWaterDistanceShort{{
    "W DST", "DIST", "DST", "DIST", "DIST", "DIST", "DIST", "|1|DST", "VZD", "AFST", "MATKA",
}};

// Miles, nautical miles, kilometres; Russian "ми", "мм", "км".
const std::array<LocalizedText, 3> kDistanceUnits{{
    {{"mi", "mi", "mi", "mi", "mi", "mi", "mi", "|1|mi", "mi", "mi", "mi"}},
    {{"nm", "mn", "sm", "mn", "mn", "sm", "nm", "|1|mm", "nm", "nm", "mpk"}},
    {{"km", "km", "km", "km", "km", "km", "km", "|1|km", "km", "km", "km"}},
}};

// Feet, feet, metres: a distance below a tenth of its unit; Russian "фут" and "м".
const std::array<LocalizedText, 3> kSmallDistanceUnits{{
    {{"ft", "pi", "ft", "ft", "ft", "fod", "fot", "|1|fut", "ft", "ft", "ft"}},
    {{"ft", "pi", "ft", "ft", "ft", "fod", "fot", "|1|fut", "ft", "ft", "ft"}},
    {{"m", "m", "m", "m", "m", "m", "m", "|1|m", "m", "m", "m"}},
}};

// Miles, knots and kilometres per hour; Russian "ми/ч", "уз", "км/ч".
const std::array<LocalizedText, 3> kSpeedUnits{{
    {{"mph", "mph", "mph", "mph", "mph", "mph", "mph", "|1|mi|0|/|1|2", "mph", "mph", "mph"}},
    {{"kn", "nd", "kn", "nd", "nd", "kn", "kn", "|1|uz", "uzl", "kn", "kn"}},
    {{"kph", "km/h", "km/h", "km/h", "km/h", "km/t", "km/h", "|1|km|0|/|1|2", "km/h", "km/u", "km/h"}},
}};

// Fahrenheit and Celsius; Russian Celsius "С".
const std::array<LocalizedText, 2> kTemperatureUnits{{
    {{"F", "F", "F", "F", "F", "F", "F", "F", "F", "F", "F"}},
    {{"C", "C", "C", "C", "C", "C", "C", "|1|S", "C", "C", "C"}},
}};

// Russian "В".
const LocalizedText kVolts{{"V", "V", "V", "V", "V", "V", "V", "|1|W", "V", "V", "V"}};

// Russian "Малый", "Средний", "Большой"; Czech "Malé", "Střední", "Velké".
const std::array<LocalizedText, 3> kDataSizes{{
    {{"Small", "Petit", "Klein", "Peque\xF1o", "Piccolo", "Lille", "Liten", "|1|Malyj", "Mal\xE9", "Klein", "Pieni"}},
    {{"Medium", "Moyen", "Mittel", "Mediano", "Medio", "Mellem", "Mellan", "|1|Srednij", "St|2|r|0|edn\xED",
      "Middel", "Keski"}},
    {{"Large", "Grand", "Gro\xDF", "Grande", "Grande", "Stor", "Stor", "|1|Bolx3oj", "Velk\xE9", "Groot", "Suuri"}},
}};

}  // namespace r50::strings

#pragma once

// The string tables of the unit live in this folder, one file per screen or subject, each row
// a LocalizedText in the fixed language order (English, French, German, Spanish, Italian, Danish,
// Swedish, Russian, Czech, Dutch, Finnish). Russian texts are written in the second alphabet
// (graphics/SecondAlphabet.h) after "|1|".

#include <array>

#include "graphics/LocalizedText.h"

namespace r50::strings {

// "Language", the title of the language page and its menu entry.
extern const LocalizedText kLanguage;

// The name of each language in that language, as the language page lists them (not
// translated: each reader finds their own).
extern const std::array<const char*, kLanguageCount> kLanguageNames;

// The sonar mode of the page configuration and its pages (PageStrings.cpp).
extern const LocalizedText kSonarMode;
extern const LocalizedText kFullSonarChart;
extern const LocalizedText kSplitZoomSonarChart;
extern const LocalizedText kDigitalData;
extern const LocalizedText kGlowplot;

// The hint below the pages selector when the page shown has several panes
// (PagesSelectorStrings.cpp).
extern const LocalizedText kPaneSwitchHint;

// The sonar chart page (ChartStrings.cpp): its title, the title while the chart is stopped, the
// question before Up or Down move a zoomed view under automatic range, and the word written
// down the zone alarm bar.
extern const LocalizedText kSonarChart;
extern const LocalizedText kSonarChartStopped;
extern const LocalizedText kQuestion;
extern const LocalizedText kAutoRangeZoomQuestion;
extern const LocalizedText kZoneBarAlarm;
// The depth box's title and the depth units (feet, fathoms, metres, in the order of the units
// record's depth choice).
extern const LocalizedText kDepth;
extern const std::array<LocalizedText, 3> kDepthUnits;

// The buttons of message boxes (DialogStrings.cpp).
extern const LocalizedText kYes;
extern const LocalizedText kNo;
extern const LocalizedText kOk;
extern const LocalizedText kCancel;

}  // namespace r50::strings

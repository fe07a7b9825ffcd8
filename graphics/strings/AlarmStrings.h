#pragma once

// The alarm texts: what the alarm pop-up shows for each alarm type that has a text, the other
// warnings and notices of the unit, and the pop-up's title. Rows in the fixed language order
// (English, French, German, Spanish, Italian, Danish, Swedish, Russian, Czech, Dutch, Finnish).

#include "graphics/LocalizedText.h"

namespace r50::strings {

// "Deep Alarm" and "Shallow Alarm" (alarm types 0 and 1; the depth follows as extra text).
extern const LocalizedText kDeepAlarm;
extern const LocalizedText kShallowAlarm;
// The two warnings of the chart logging to the MMC card (alarm types 7 and 8).
extern const LocalizedText kCardTenMinutes;
extern const LocalizedText kCardFiveMinutes;
// "Demo Mode", the showroom unit's notice (alarm type 9).
extern const LocalizedText kDemoMode;
// Further notices of the same table.
extern const LocalizedText kAnchorAlarm;
extern const LocalizedText kSimulatorMode;
extern const LocalizedText kLowBattery;
extern const LocalizedText kShutDownImminent;
extern const LocalizedText kStorageLow;
// The hint under the page menu: "Press the MENU key again to access the main menu."
extern const LocalizedText kPressMenuAgain;
// "Alarm", the title of the alarm pop-up.
extern const LocalizedText kAlarmTitle;

}  // namespace r50::strings

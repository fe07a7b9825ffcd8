#pragma once

namespace r50 {

// The numbers of the settings records that servers in more than one folder read or write, each
// with its owner and its layout. A record that only its owner's class reads keeps its number
// beside that class (a `kRecord`).
namespace SettingsRecord {
// The sound settings (services/SoundSettings.h, slot 0): u8 key press sounds, u8 alarm sounds,
// u16 volume, i16 alarm style. Audio owns them; the group manager reads its key click switches.
inline constexpr int Sound = 3;
// The sonar alarms (slot 0, services/WatcherSettings.h AlarmSettings): the switches and depths of
// the shallow, deep, zone and fish alarms. The sonar watchers own them; the chart pages read the
// zone's depths.
inline constexpr int AlarmSettings = 9;
// The offsets (slot 0, services/WatcherSettings.h OffsetSettings): keel offset and speed
// calibration. The sonar watchers own them; the chart pages read the keel offset.
inline constexpr int Offsets = 10;
// The units of measure (slot 0, pages/data/UnitsRecord.h): six u16 (speed and distance, two
// further choices, temperature, depth, one more) and ten reserved u16 of 0. The units setup
// writes it and every page that shows a measured value reads it; the sonar watchers read the
// depth unit (0 feet, 1 fathoms, 2 metres).
inline constexpr int Units = 4;
// The language (slot 0): a u32 LanguageIndex, English 0. Whoever sends the group manager
// SetLanguage stores it first (Reset Options); the group manager, the Alarms server and the page
// configuration read it.
inline constexpr int Language = 64;
// Popup help (slot 0): a u8 switch that the menu's "Popup Help" stores and the group manager
// reads.
inline constexpr int PopupHelp = 65;
// The demo mode (slot 0): a u8 switch that the event generator owns. While it is on, the settings
// store keeps only this record and DemoKept at every start.
inline constexpr int DemoMode = 85;
// A value pair kept with the demo mode ({f64, u32}); the event generator reads it at start.
inline constexpr int DemoKept = 86;
}  // namespace SettingsRecord

}  // namespace r50

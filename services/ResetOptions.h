#pragma once

#include <array>
#include <cstdint>


namespace r50 {

class MenuPort;

// Puts every user option back to its factory default: removes the settings records of the
// options, so that each owner falls back to its default, closes the menus, has the event
// generator (and through it the sonar engine and the sounds) read its settings again, and asks
// the group manager for English and a refresh of every window. The menu's "Reset Options" and
// the demo mode's restart both run it, on their own task with no server lock held.
//
// Kept: record 0, 25, 33..36, the demo mode pair 85 and 86, and every record above 89.
void resetOptions();

// The ranges of record ids removed, inclusive.
struct RecordRange {
  int first;
  int last;
};
inline constexpr std::array<RecordRange, 4> kResetRecordRanges = {{{1, 24}, {26, 32}, {37, 84}, {87, 89}}};
bool isResetRecord(int recordId);

// The menu server, through which Reset Options closes every open menu level. The unit's wiring
// hands it over before the first reset; without it no menu is closed.
void setResetOptionsMenus(MenuPort* menus);

}  // namespace r50

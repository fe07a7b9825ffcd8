#pragma once

#include <cstdint>

namespace r50 {

// What a layout record makes. Kinds 7 to 15, 17 and 18 are the list, level and text-entry
// controls, which have no maker yet: a layout that names one fails to build. 16 makes nothing;
// 19 is not a control but the window's title.
enum class ControlKind : std::int8_t {
  GroupFrame = 0,
  Label = 1,
  ProgressBar = 2,
  ScrollBar = 3,
  PushButton = 4,
  CheckBox = 5,
  RadioButton = 6,
  OptionSelector = 7,
  ListBox = 8,
  CheckList = 9,
  LevelBar = 10,
  SpinSelector = 11,
  TextView = 12,
  VerticalLevelBar = 13,
  FieldEditor = 14,
  NumberBox = 15,
  Nothing = 16,
  TimeBox = 17,
  ValueDisplay = 18,
  Title = 19,
};

// The two kinds whose records make no control by design.
constexpr bool makesNoControl(ControlKind kind) { return kind == ControlKind::Nothing || kind == ControlKind::Title; }

}  // namespace r50

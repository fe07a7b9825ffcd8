#pragma once

#include <cstdint>

#include "graphics/FontTable.h"
#include "graphics/LocalizedText.h"
#include "ui/ControlKind.h"

namespace r50 {

// One line of a form's layout table: a control, where it sits in the window, its neighbours for
// the arrow keys and its texts. Forms keep their table as a constexpr array beside their class.
struct FormLayoutRecord {
  ControlKind kind = ControlKind::Nothing;
  std::int8_t slot = 0;
  // The slot's neighbours in the navigation table, -1 for none.
  std::int8_t up = -1;
  std::int8_t down = -1;
  std::int8_t left = -1;
  std::int8_t right = -1;
  // Label: the alignment; radio button: the radio group; list, check list and spin selector:
  // 0 shows the caption; title: non-zero runs the title down the left edge.
  std::int8_t extra = 0;
  FontId font = 11;
  // The control's rectangle in window coordinates.
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  std::uint16_t w = 0;
  std::uint16_t h = 0;
  // The control's text (the window title for a title record), and its popup help or null.
  const LocalizedText* label = nullptr;
  const LocalizedText* help = nullptr;
};

}  // namespace r50

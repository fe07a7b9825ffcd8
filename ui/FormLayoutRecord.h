#pragma once

#include <cstdint>
#include <span>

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
  // Read by the control's kind: label: the alignment; radio button: the radio group; list,
  // check list and spin selector: 0 shows the caption; title: non-zero runs the title down the
  // left edge.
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

// A whole layout table, as a form builds it and as its window class lists it.
using FormLayout = std::span<const FormLayoutRecord>;

// The first record of a layout whose kind has no control maker: its place in the table, its
// slot and its kind. `record` is -1 when every record can be built.
struct LayoutFault {
  std::int16_t record = -1;
  std::int8_t slot = -1;
  ControlKind kind = ControlKind::Nothing;

  bool found() const { return record >= 0; }
};

}  // namespace r50

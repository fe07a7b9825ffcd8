#pragma once

#include <cstdint>

#include "foundation/SharedHandle.h"
#include "graphics/Canvas.h"
#include "graphics/Rect.h"
#include "ui/ControlKind.h"
#include "ui/FormLayoutRecord.h"
#include "ui/controls/Widget.h"

namespace r50 {

// What a control is made from: the window's Canvas, the control's rectangle on it (screen
// coordinates) and its layout record's extra byte, which each kind reads in its own way.
struct ControlArgs {
  SharedHandle<Canvas> canvas;
  Rect rect;
  std::int8_t extra = 0;
};

// How one kind of control is made. Each control's file defines its kind's maker beside the
// control; the table of makers lists them all.
struct ControlMaker {
  ControlKind kind;
  // The control, or empty when the device heap is exhausted.
  SharedHandle<Widget> (*make)(const ControlArgs& args);
};

// The maker of a kind, or null for a kind that has none.
const ControlMaker* controlMaker(ControlKind kind);

// The control of a kind; empty for a kind without a maker (Nothing and Title among them) and when
// the device heap is exhausted.
SharedHandle<Widget> makeControl(ControlKind kind, const SharedHandle<Canvas>& canvas, const Rect& rect,
                                 std::int8_t extra = 0);

// The first record of a layout that names a kind with no maker; Nothing and Title records make
// no control and are never at fault.
LayoutFault firstKindWithoutMaker(FormLayout layout);

}  // namespace r50

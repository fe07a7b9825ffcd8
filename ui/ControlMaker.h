#pragma once

#include "foundation/SharedHandle.h"
#include "graphics/Canvas.h"
#include "graphics/Rect.h"
#include "ui/ControlKind.h"
#include "ui/controls/Widget.h"

namespace r50 {

// The control of a layout record's kind on the window's Canvas; empty for the kinds that make
// nothing (16, 19, the kinds not built yet) and when the device heap is exhausted.
SharedHandle<Widget> makeControl(ControlKind kind, const SharedHandle<Canvas>& canvas, const Rect& rect);

}  // namespace r50

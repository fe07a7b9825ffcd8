/*
 * Paints an empty pane as a raised box filling the window frame, with the pattern box inset two
 * pixels inside it; nothing is drawn without a canvas.
 */
#include "pages/system/EmptyPage.h"

#include "graphics/DrawingStyle.h"

namespace r50 {

EmptyPage::EmptyPage(const WindowArgs& args)
    : FormWindow(args) {}

SharedHandle<FormWindow> EmptyPage::make(const WindowArgs& args) { return makeShared<EmptyPage>(args); }

void EmptyPage::paint() {
  if (!canvasHandle()) return;
  const Rect& r = frame();
  canvas().box(r, BoxRaised);
  canvas().box(r.x1 + 2, r.y1 + 2, r.x2 - 2, r.y2 - 2, BoxPattern);
}

}  // namespace r50

/*
 * A window with no controls that paints itself as a raised box around its frame, with a patterned
 * box two pixels inside it.
 */
#include "ui/EmptyPage.h"

#include "graphics/DrawingStyle.h"

namespace r50 {

EmptyPage::EmptyPage(const WindowArgs& args)
    : FormWindow(args.identity, args.place.x, args.place.y, args.place.width, args.place.height, false, args.owner,
                 args.lock, args.canvas, args.table, args.language) {}

SharedHandle<FormWindow> EmptyPage::make(const WindowArgs& args) { return makeShared<EmptyPage>(args); }

void EmptyPage::paint() {
  // With no Canvas nothing is drawn, since canvas() would dereference it.
  if (!canvasHandle()) return;
  const Rect& r = frame();
  canvas().box(r, BoxRaised);
  canvas().box(r.x1 + 2, r.y1 + 2, r.x2 - 2, r.y2 - 2, BoxPattern);
}

}  // namespace r50

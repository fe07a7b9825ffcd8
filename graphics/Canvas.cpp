/*
 * Forwards each drawing call to the Canvas's Surface once target() has found it valid. Colours go
 * through the registry from ColourId or ColourIndex to pixel values, image numbers are looked up
 * in the Surface's selected image group, and byte images and angle discs get a copy of the
 * registry's pixel map table for the Surface to translate with.
 */
#include "graphics/Canvas.h"

#include "graphics/GraphicsRegistry.h"

namespace r50 {

Canvas::Canvas(SurfaceHandle surface, GraphicsRegistry* registry)
    : surface_(std::move(surface)), registry_(registry != nullptr ? registry : &graphicsRegistry()) {}

void Canvas::setColour(int slot, ColourId id) {
  if (Surface* s = target()) s->setColour(slot, registry_->pixelOfId(id));
}

void Canvas::setColourIndex(int slot, ColourIndex index) {
  if (Surface* s = target()) s->setColour(slot, registry_->pixelOfIndex(index));
}

void Canvas::selectImageGroup(int group) {
  Surface* s = target();
  // The group is looked up even without a Surface; an unknown group leaves the selected group
  // unchanged.
  const ImageGroup* g = registry_->group(group);
  if (s != nullptr && g != nullptr) s->state().imageGroup = g;
}

void Canvas::setPattern(int slot) {
  Surface* s = target();
  if (s == nullptr || slot < 0) return;
  const ImageGroup* group = s->state().imageGroup;
  if (group == nullptr || group->count() == 0) return;
  // Example: slot 7 in a group of 5 images picks slot 0.
  if (slot >= group->count()) slot = 0;
  SharedHandle<PixelMap> image;
  std::int16_t hx = 0, hy = 0;
  // The hotspot is fetched only because findImage fills it; a pattern has no placement to apply it
  // to.
  registry_->findImage(group, slot, image, hx, hy);
  s->state().pattern = image;
}

void Canvas::setClip(int x1, int y1, int x2, int y2) {
  if (Surface* s = target()) s->setClip(x1, y1, x2, y2);
}

void Canvas::setPixel(int x, int y) {
  if (Surface* s = target()) s->setPixel(x, y);
}

void Canvas::hLine(int x1, int y, int x2) {
  if (Surface* s = target()) s->hLine(x1, y, x2);
}

void Canvas::vLine(int x, int y1, int y2) {
  if (Surface* s = target()) s->vLine(x, y1, y2);
}

void Canvas::line(int x1, int y1, int x2, int y2, int style, bool clip) {
  if (Surface* s = target()) s->line(x1, y1, x2, y2, style, clip);
}

void Canvas::box(int x1, int y1, int x2, int y2, int style) {
  if (Surface* s = target()) s->box(x1, y1, x2, y2, style);
}

void Canvas::circle(int cx, int cy, int r, int style) {
  if (Surface* s = target()) s->circle(cx, cy, r, style);
}

void Canvas::triangle(const Point (&points)[3], int style, int angleDegrees, Point origin, int scale) {
  if (Surface* s = target()) s->triangle(points, style, angleDegrees, origin, scale);
}

void Canvas::fillRows(int x1, int y1, int x2, int y2, std::uint8_t pixelValue) {
  if (Surface* s = target()) s->fillRows(x1, y1, x2, y2, pixelValue);
}

void Canvas::drawImage(int x, int y, std::int32_t imageNumber, bool useHotspot, bool outline) {
  Surface* s = target();
  if (s == nullptr) return;
  SharedHandle<PixelMap> image;
  std::int16_t hx = 0, hy = 0;
  // Nothing is drawn when the selected group has no such image.
  if (!registry_->findImage(s->state().imageGroup, imageNumber, image, hx, hy)) return;
  if (useHotspot) {
    // Subtracting the hotspot puts it on (x, y): hotspot (4, 6) asked at (100, 50) draws the
    // image's corner at (96, 44).
    x -= hx;
    y -= hy;
  }
  if (outline) {
    static constexpr Point kOutline[12] = {{0, 1}, {0, -1}, {0, 2},  {0, -2},  {1, 0},  {1, 1},
                                           {1, -1}, {-1, 0}, {-1, 1}, {-1, -1}, {2, 0}, {-2, 0}};
    // The silhouette is stamped at twelve offsets, up to two pixels along the axes and one
    // diagonally, before the image itself, which then covers the centre.
    for (const Point& o : kOutline) s->copySilhouette(x + o.x, y + o.y, *image, s->colour(SlotOutline));
  }
  s->copyImage(x, y, *image, s->colour(SlotPen), s->colour(SlotFill));
}

void Canvas::drawImageWrapped(int x, int y, std::int32_t imageNumber) {
  Surface* s = target();
  if (s == nullptr) return;
  SharedHandle<PixelMap> image;
  std::int16_t hx = 0, hy = 0;
  if (!registry_->findImage(s->state().imageGroup, imageNumber, image, hx, hy)) return;
  s->copyImageWrapped(x, y, *image, s->colour(SlotPen), s->colour(SlotFill));
}

void Canvas::drawByteImage(int x, int y, const ByteImage& image, bool transparent) {
  Surface* s = target();
  if (s == nullptr) return;
  std::uint8_t table[256];
  // The 256-entry table lets the Surface turn each ColourIndex byte of the image into a pixel
  // value; a stack copy is taken per call.
  registry_->copyPixelMapTable(table);
  s->drawByteImage(x, y, image.width, image.height, image.data, table, transparent);
}

void Canvas::copyView(int x, int y, int w, int h, const SurfaceHandle& source, int sx, int sy,
                      bool transparent) {
  Surface* s = target();
  // An empty source handle draws nothing.
  if (s == nullptr || !source) return;
  s->copyView(x, y, w, h, *source, sx, sy, transparent);
}

void Canvas::drawAngleDisc(int cx, int cy, const std::uint8_t* disc, int r, const ColourIndex* colours,
                           int period) {
  Surface* s = target();
  if (s == nullptr) return;
  std::uint8_t table[256];
  // As in drawByteImage, the disc's colours reach the Surface as ColourIndex values with the
  // registry's table beside them.
  registry_->copyPixelMapTable(table);
  s->drawAngleDisc(cx, cy, disc, r, colours, period, table);
}

void Canvas::copyFrom(int x, int y, int w, int h, const SurfaceHandle& source, int sx, int sy,
                      int rowShift) {
  Surface* s = target();
  if (s == nullptr || !source) return;
  s->copyFrom(x, y, w, h, *source, sx, sy, rowShift);
}

void Canvas::scroll(int x, int y, int w, int h, int dx, int dy) {
  if (Surface* s = target()) s->scroll(x, y, w, h, dx, dy);
}

void Canvas::stretchRows(int /*x1*/, int y1, int /*x2*/, int y2, int a, int b) {
  // Whole rows are resampled; the columns given do not narrow it.
  if (Surface* s = target()) s->stretchRows(y1, y2, a, b);
}

}  // namespace r50

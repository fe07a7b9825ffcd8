/*
 * Text and font entry points of Canvas: each drawing call builds a temporary TextPainter on the
 * valid Surface and hands it the arguments, while font choice and metrics go to the built-in font
 * table.
 */
#include "graphics/Canvas.h"
#include "graphics/TextPainter.h"

namespace r50 {

void Canvas::setFont(FontId id) {
  Surface* s = target();
  if (s == nullptr) return;
  // An id without a font leaves the Surface's current font.
  if (const BitmapFont* font = fontOf(id)) s->state().font = font;
}

int Canvas::fontMetrics(FontId id, FontMetrics& metrics) const {
  // Needs no Surface; the r50:: qualifier reaches the free function that this member's name hides.
  return r50::fontMetrics(id, metrics);
}

void Canvas::drawText(int x, int y, const String& text, std::uint32_t flags, int layout) {
  if (Surface* s = target()) TextPainter(*s).drawText(x, y, text, flags, layout);
}

void Canvas::drawTextSelected(Point at, const String& text, int first, int last,
                              std::uint32_t flags, int above, int below) {
  if (Surface* s = target()) {
    TextPainter(*s).drawTextSelected(at, text, first, last, flags, above, below);
  }
}

void Canvas::drawTextTurned(int x, int y, const String& text, std::uint32_t flags) {
  if (Surface* s = target()) TextPainter(*s).drawTextTurned(x, y, text, flags);
}

void Canvas::drawTextWrapped(Point at, const String& text) {
  if (Surface* s = target()) TextPainter(*s).drawTextWrapped(at, text);
}

}  // namespace r50

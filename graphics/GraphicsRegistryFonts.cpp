/*
 * Forwards the registry's font and text queries to the free font-table and text-measuring
 * functions while holding lock_; an empty or unknown FontId yields GraphicsBadSlot with the
 * outputs zeroed.
 */
#include "graphics/GraphicsRegistry.h"

// The registry's font and text queries. The fonts are constant data; the queries take the
// graphics lock as every registry operation does, so callers see one consistent order.

namespace r50 {

std::uint32_t GraphicsRegistry::fontMetrics(FontId id, FontMetrics& out) {
  Mutex::Guard guard(lock_);
  // The free function's 0 or 1 match GraphicsOk and GraphicsBadSlot, so its result is passed on as
  // is.
  return static_cast<std::uint32_t>(r50::fontMetrics(id, out));
}

std::uint32_t GraphicsRegistry::measureText(FontId id, const String& text, TextSize& out) {
  Mutex::Guard guard(lock_);
  const BitmapFont* font = fontOf(id);
  if (font == nullptr) {
    out = TextSize{};
    return GraphicsBadSlot;
  }
  out = r50::measureText(*font, text);
  return GraphicsOk;
}

std::uint32_t GraphicsRegistry::measureRange(FontId id, const String& text, int first, int last,
                                             TextRange& out) {
  Mutex::Guard guard(lock_);
  const BitmapFont* font = fontOf(id);
  if (font == nullptr) {
    out = TextRange{};
    return GraphicsBadSlot;
  }
  out = r50::measureRange(*font, text, first, last);
  return GraphicsOk;
}

std::uint32_t GraphicsRegistry::wrapText(FontId id, const String& text, int maxWidth,
                                         String& wrapped, TextSize& size) {
  Mutex::Guard guard(lock_);
  const BitmapFont* font = fontOf(id);
  if (font == nullptr) {
    wrapped = String();
    size = TextSize{};
    return GraphicsBadSlot;
  }
  wrapped = r50::wrapText(*font, text, maxWidth);
  // Measured on the wrapped text so the size counts the line breaks just put in.
  size = r50::measureText(*font, wrapped);
  return GraphicsOk;
}

std::uint32_t GraphicsRegistry::fitText(FontId id, const String& text, int maxWidth,
                                        int maxHeight, FittedText& out) {
  Mutex::Guard guard(lock_);
  // The free fitText's result is passed through unchanged.
  return static_cast<std::uint32_t>(r50::fitText(id, text, maxWidth, maxHeight, out));
}

}  // namespace r50

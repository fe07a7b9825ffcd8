#pragma once

#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "foundation/String.h"
#include "graphics/ColourSlot.h"
#include "graphics/FontTable.h"
#include "graphics/ImageGroup.h"
#include "graphics/Rect.h"
#include "graphics/Surface.h"

namespace r50 {

class GraphicsRegistry;

// A window's drawing object: it names a Surface and forwards each call to it, turning logical
// colours and image numbers into pixels through the graphics registry. Every operation does
// nothing while the Canvas has no valid Surface.
class Canvas : public HeapObject {
 public:
  // `registry` null means the device's one registry.
  explicit Canvas(SurfaceHandle surface = {}, GraphicsRegistry* registry = nullptr);

  const SurfaceHandle& surface() const { return surface_; }
  void setSurface(SurfaceHandle surface) { surface_ = std::move(surface); }
  GraphicsRegistry& registry() const { return *registry_; }

  // Drawing state.
  void setColour(int slot, ColourId id);
  void setColourIndex(int slot, ColourIndex index);
  void selectImageGroup(int group);
  // The pattern becomes an image of the selected group: a slot past the group's end counts as
  // slot 0; a negative slot or an empty group change nothing.
  void setPattern(int slot);
  void setClip(int x1, int y1, int x2, int y2);
  void setClip(const Rect& rect) { setClip(rect.x1, rect.y1, rect.x2, rect.y2); }

  // Pixels, spans, lines and shapes (see Surface).
  void setPixel(int x, int y);
  void hLine(int x1, int y, int x2);
  void vLine(int x, int y1, int y2);
  void line(int x1, int y1, int x2, int y2, int style, bool clip);
  void box(int x1, int y1, int x2, int y2, int style);
  void box(const Rect& rect, int style) { box(rect.x1, rect.y1, rect.x2, rect.y2, style); }
  void circle(int cx, int cy, int r, int style);
  void triangle(const Point (&points)[3], int style, int angleDegrees, Point origin, int scale);
  void fillRows(int x1, int y1, int x2, int y2, std::uint8_t pixelValue);

  // A stored image of the selected group (slot number, or 10000 + k for alias k), placed with
  // its hotspot on (x, y) when asked, with an outline in slot 16 around it when asked. Codes 2
  // and 3 of the image take the pen and the fill colour.
  void drawImage(int x, int y, std::int32_t imageNumber, bool useHotspot, bool outline);
  // The same on a ring Surface.
  void drawImageWrapped(int x, int y, std::int32_t imageNumber);
  void drawByteImage(int x, int y, const ByteImage& image, bool transparent);
  void copyView(int x, int y, int w, int h, const SurfaceHandle& source, int sx, int sy, bool transparent);
  void drawAngleDisc(int cx, int cy, const std::uint8_t* disc, int r, const ColourIndex* colours, int period);
  void copyFrom(int x, int y, int w, int h, const SurfaceHandle& source, int sx, int sy, int rowShift);
  void scroll(int x, int y, int w, int h, int dx, int dy);
  void stretchRows(int x1, int y1, int x2, int y2, int a, int b);

  // ---- Fonts and text (CanvasText.cpp) ----
  // The font of the built-in table; an empty id or one outside 0..30 keeps the current font.
  void setFont(FontId id);
  // The metrics of a font id: result 0, or 1 with all four zero for an empty or unknown id.
  int fontMetrics(FontId id, FontMetrics& metrics) const;
  // Text in the current font (see TextPainter): flags are TextFlags, layout 0 the main layout.
  void drawText(int x, int y, const String& text, std::uint32_t flags = 0, int layout = 0);
  void drawTextSelected(Point at, const String& text, int first, int last, std::uint32_t flags,
                        int above, int below);
  void drawTextWrapped(Point at, const String& text);
  // Text turned by 90 degrees, reading upwards (the vertical title of a window): laid out as
  // drawText lays it out, with the text's x running up the Surface from y and its y running
  // right from x, so (x, y) is the unturned block's top-left corner (before the flags move it).
  void drawTextTurned(int x, int y, const String& text, std::uint32_t flags = 0);

 private:
  Surface* target() const { return surface_ && surface_->valid() ? surface_.get() : nullptr; }

  SurfaceHandle surface_;
  GraphicsRegistry* registry_;
};

}  // namespace r50

#pragma once

#include <cstdint>

#include "foundation/DeviceHeap.h"
#include "foundation/SharedHandle.h"
#include "foundation/String.h"
#include "graphics/Canvas.h"
#include "graphics/FontTable.h"
#include "graphics/Rect.h"
#include "graphics/TextFlags.h"

namespace r50 {

// Text flag of a disabled control's text: drawn embossed (front and shadow colour slots).
inline constexpr std::uint32_t kDisabledTextFlag = TextShadow;

// The root of every control: a rectangle on its window's Canvas with a text in a font. A control
// never talks to a server; its form reads and writes its value and draws it.
class Widget : public HeapObject {
 public:
  Widget(SharedHandle<Canvas> canvas, const Rect& rect);
  virtual ~Widget() = default;
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  // Draws the control on its Canvas; `active` is the window's active paint flag. Nothing is
  // drawn while the control is invisible.
  virtual void draw(bool active) = 0;

  // Re-reads the font's metrics and lays the text out again.
  void setFont(FontId font);
  // Copies the text and lays it out: wrapped into the control's width and height less 1 (less 4
  // more for a control with a border that releases on leaving); when it does not fit, a smaller
  // font of the family is taken.
  void setText(const String& text);
  void setVisible(bool visible) { visible_ = visible; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

  const Rect& rect() const { return rect_; }
  std::int16_t x() const { return rect_.x1; }
  std::int16_t y() const { return rect_.y1; }
  std::int16_t right() const { return rect_.x2; }
  std::int16_t bottom() const { return rect_.y2; }
  std::int16_t width() const { return width_; }
  std::int16_t height() const { return height_; }
  // The text as given, and as laid out for drawing (wrapped when it had to be).
  const String& text() const { return text_; }
  const String& shownText() const { return shown_; }
  FontId font() const { return font_; }
  std::int16_t lineHeight() const { return lineHeight_; }
  std::int16_t descent() const { return descent_; }
  std::int16_t textWidth() const { return textWidth_; }
  std::int16_t textHeight() const { return textHeight_; }
  bool enabled() const { return enabled_ != 0; }
  bool visible() const { return visible_ != 0; }
  bool isFocusWidget() const { return isFocusWidget_ != 0; }
  bool isInput() const { return isInput_ != 0; }
  bool releasesOnLeave() const { return releaseOnLeave_ != 0; }

 protected:
  Canvas& canvas() const { return *canvas_; }
  bool hasCanvas() const { return static_cast<bool>(canvas_); }
  // The text flags of this control with the disabled flag added when it is disabled.
  std::uint32_t textFlags(std::uint32_t flags) const { return enabled() ? flags : flags | kDisabledTextFlag; }
  // Selects the control's font on the Canvas.
  void selectFont() const;

  std::uint8_t isFocusWidget_ = 0;
  std::uint8_t isInput_ = 0;
  std::uint8_t releaseOnLeave_ = 0;

 private:
  void layOut();

  Rect rect_;
  std::int16_t width_ = 0;
  std::int16_t height_ = 0;
  SharedHandle<Canvas> canvas_;
  String text_;
  String shown_;
  FontId font_ = 11;
  std::int16_t lineHeight_ = 0;
  std::int16_t descent_ = 0;
  std::int16_t textWidth_ = 0;
  std::int16_t textHeight_ = 0;
  std::uint8_t enabled_ = 1;
  std::uint8_t visible_ = 1;
};

}  // namespace r50

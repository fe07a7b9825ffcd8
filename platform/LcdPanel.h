#pragma once

#include <cstdint>

namespace r50::platform {

// The unit's 320 x 320, 16-level LCD as the firmware's graphics sees it. Pixels are 4-bit
// palette indexes, two per byte, the left pixel in the high nibble, 160 bytes per row, top row
// first.
class LcdPanel {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 320;
  static constexpr int kBytesPerRow = kWidth / 2;
  static constexpr int kFrameBytes = kBytesPerRow * kHeight;

  virtual ~LcdPanel() = default;

  // The panel's own pixel area; the graphics may draw there directly.
  virtual std::uint8_t* pixelBuffer() = 0;
  // Shows a frame of kFrameBytes in the layout above (copied unless it is the panel's own
  // pixel area) and asks the window to repaint the screen opening.
  virtual void present(const std::uint8_t* frame) = 0;
  // Returns once no presentation is in progress.
  virtual void sync() = 0;
  // Each stores the value and rebuilds the palette; the change shows at the next repaint.
  virtual void setContrast(std::int16_t contrast) = 0;
  virtual void setBrightness(std::int16_t brightness) = 0;
  virtual void setBacklight(std::uint8_t on) = 0;
};

}  // namespace r50::platform

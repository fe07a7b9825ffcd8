#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/LcdPanel.h"

namespace r50::lcd {

// The unit's LCD on the host: one memory block holding a 40-byte bitmap header, a 256-entry
// palette of {blue, green, red, 0} (16 used) and, 1064 bytes from the start, the 4-bit pixel
// area of 320 rows of 160 bytes, top row first. The 16 gray levels reach the screen through the
// contrast curve and the brightness/backlight offset, so a contrast or light change alters how
// the same pixels look at the next repaint without redrawing them.
//
// The LCD lock guards the pixels, the palette and the copy request. The firmware's graphics
// presents frames on its own task; the window's thread takes snapshots to paint.
class LcdImage final : public platform::LcdPanel {
 public:
  static constexpr int kHeaderBytes = 40;
  static constexpr int kPaletteEntries = 256;
  static constexpr int kPixelOffset = kHeaderBytes + kPaletteEntries * 4;  // 1064
  static constexpr int kPixelReserve = 2 * kFrameBytes;                     // 102400
  static constexpr int kBlockBytes = kPixelOffset + kPixelReserve;          // 103464
  static constexpr int kLevels = 16;

  static constexpr std::int16_t kDefaultContrast = 10;
  static constexpr std::int16_t kDefaultBrightness = 10;

  using CopyHandler = std::function<void(const std::uint8_t* pixels, const std::uint32_t* palette)>;

  // Zero-filled block, header and palette for the initial settings, an all-black frame.
  LcdImage();
  LcdImage(const LcdImage&) = delete;
  LcdImage& operator=(const LcdImage&) = delete;

  // platform::LcdPanel
  std::uint8_t* pixelBuffer() override;
  void present(const std::uint8_t* frame) override;
  void sync() override;
  void setContrast(std::int16_t contrast) override;
  void setBrightness(std::int16_t brightness) override;
  void setBacklight(std::uint8_t on) override;

  // Called after each presentation, outside the LCD lock, so a window can schedule a repaint.
  void setRepaintListener(std::function<void()> listener);
  // Copies the 51200 pixel bytes and the 16 current colours (0xAARRGGBB) under the LCD lock.
  void snapshot(std::uint8_t* pixels, std::uint32_t* palette) const;
  // Screen Copy: at the next presentation the handler gets the content shown before it.
  void requestCopy();
  // Withdraws a Screen Copy request that no presentation has taken yet; true if there was one.
  bool cancelCopy();
  void setCopyHandler(CopyHandler handler);
  // A recorder of the screen: at once called with the picture shown now, then with every frame
  // presented, under the LCD lock (it must copy and return). An empty listener ends the calls;
  // once this returns none is in progress.
  void setFrameListener(CopyHandler listener);

  // The current content as a 320 x 320 PNG through the current palette.
  std::vector<std::uint8_t> pngBytes() const;
  bool writePng(const std::string& path, std::string* error) const;

  // The gray level 0..255 a channel value of `level` (0..255) shows at these settings.
  static std::uint8_t shade(int level, int contrast, int brightness, bool backlight);
  // The 16 screen colours (0xFFRRGGBB) of the pixel values at these settings.
  static std::array<std::uint32_t, kLevels> buildPalette(int contrast, int brightness, bool backlight);

  // The whole block (header, palette, pixels), for a host that paints it as a bitmap.
  const std::uint8_t* block() const { return block_.get(); }
  std::int16_t contrast() const;
  std::int16_t brightness() const;
  bool backlight() const;

 private:
  std::uint8_t* pixels() const { return block_.get() + kPixelOffset; }
  // Builds the palette from the settings outside the lock and swaps it in under it.
  void rebuildPalette(std::int16_t contrast, std::int16_t brightness, bool backlight);

  mutable std::mutex lock_;
  std::unique_ptr<std::uint8_t[]> block_;
  std::array<std::uint32_t, kLevels> palette_{};
  std::int16_t contrast_ = kDefaultContrast;
  std::int16_t brightness_ = kDefaultBrightness;
  bool backlight_ = false;
  bool copyRequested_ = false;
  // The Screen Copy's pixels, allocated once: a presentation runs on the firmware's Graphics
  // task, which must not wait for the host's allocator. Busy while a handler reads it.
  std::unique_ptr<std::uint8_t[]> copyPixels_;
  bool copyBusy_ = false;
  // Held through shared pointers so a presentation takes them without allocating.
  std::shared_ptr<const std::function<void()>> repaintListener_;
  std::shared_ptr<const CopyHandler> copyHandler_;
  std::shared_ptr<const CopyHandler> frameListener_;
  // Settings changes are serialised among themselves; the LCD lock is only held for the swap.
  std::mutex settingsLock_;
};

}  // namespace r50::lcd

/*
 * Keeps the emulated LCD as one bitmap block whose palette follows the contrast, brightness and
 * backlight settings, and passes frames on to listeners. present copies a frame into the block
 * under lock_ and feeds the frame listener there, while the Screen Copy handler and repaint
 * listener run after the lock is released, through shared pointers taken under it. Each setter
 * serialises on settingsLock_, reads the other two settings and rebuilds both the ARGB palette and
 * the block's palette entries.
 */
#include "host/lcd/LcdImage.h"

#include <algorithm>
#include <cstring>

#include "host/lcd/LcdPng.h"

namespace r50::lcd {

namespace {

void putLe16(std::uint8_t* at, std::uint16_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}
void putLe32(std::uint8_t* at, std::uint32_t v) {
  putLe16(at, static_cast<std::uint16_t>(v));
  putLe16(at + 2, static_cast<std::uint16_t>(v >> 16));
}

int clampChannel(int v) { return std::clamp(v, 0, 255); }

}  // namespace

std::uint8_t LcdImage::shade(int level, int contrast, int brightness, bool backlight) {
  int v = level;
  // The contrast curve pivots on mid gray; black and white stay as they are.
  if (v >= 16 && v <= 240) v = (v - 128) * (contrast + 6) / 20 + 128;
  v = clampChannel(v);
  // With the backlight on, brightness 10 adds 0 and brightness 0 subtracts 64; with it off every
  // level drops by 96 whatever the brightness.
  v = backlight ? v + brightness * 64 / 10 - 64 : v - 96;
  return static_cast<std::uint8_t>(clampChannel(v));
}

std::array<std::uint32_t, LcdImage::kLevels> LcdImage::buildPalette(int contrast, int brightness,
                                                                    bool backlight) {
  std::array<std::uint32_t, kLevels> palette{};
  for (int i = 0; i < kLevels; ++i) {
    // 17 * i spreads the 16 levels over 0..255: 0, 17, ... 255.
    std::uint32_t g = shade(17 * i, contrast, brightness, backlight);
    palette[i] = 0xFF000000u | g << 16 | g << 8 | g;
  }
  return palette;
}

LcdImage::LcdImage()
    : block_(new std::uint8_t[kBlockBytes]()), copyPixels_(new std::uint8_t[kFrameBytes]()) {
  std::uint8_t* header = block_.get();
  putLe32(header, kHeaderBytes);
  putLe32(header + 4, kWidth);
  // The height is stored as its two's-complement negative.
  putLe32(header + 8, static_cast<std::uint32_t>(-kHeight));  // negative: top row first
  putLe16(header + 12, 1);                                    // planes
  putLe16(header + 14, 4);                                    // bits per pixel
  putLe32(header + 32, kLevels);                              // colours used
  rebuildPalette(contrast_, brightness_, backlight_);
  std::vector<std::uint8_t> black(kFrameBytes, 0);
  present(black.data());
}

std::uint8_t* LcdImage::pixelBuffer() {
  std::lock_guard guard(lock_);
  // The returned pointer stays valid for the object's life, since block_ is never reallocated, but
  // the lock is released on return.
  return pixels();
}

void LcdImage::present(const std::uint8_t* frame) {
  // Copied under the lock so the handlers run outside it even if another thread replaces them
  // meanwhile.
  std::shared_ptr<const CopyHandler> copyHandler;
  std::shared_ptr<const std::function<void()>> listener;
  std::array<std::uint32_t, kLevels> copyPalette{};
  {
    std::lock_guard guard(lock_);
    // A copy still being handed over (by a presentation on another task) keeps the request for
    // the next presentation: the one buffer is never written while a handler reads it.
    if (copyRequested_ && !copyBusy_) {
      // The copy shows what was on the screen before this frame.
      copyRequested_ = false;
      copyBusy_ = true;
      std::memcpy(copyPixels_.get(), pixels(), kFrameBytes);
      copyPalette = palette_;
      copyHandler = copyHandler_;
    }
    // A null frame, or one that is the pixel area itself, presents the block as it stands.
    if (frame != nullptr && frame != pixels()) std::memcpy(pixels(), frame, kFrameBytes);
    // Called under the lock, which is why setFrameListener can promise no call is in progress once
    // it returns.
    if (frameListener_ && *frameListener_) (*frameListener_)(pixels(), palette_.data());
    listener = repaintListener_;
  }
  if (copyHandler) {
    if (*copyHandler) (*copyHandler)(copyPixels_.get(), copyPalette.data());
    std::lock_guard guard(lock_);
    // Cleared only after the handler returns, so the next presentation may fill copyPixels_ again.
    copyBusy_ = false;
  }
  if (listener && *listener) (*listener)();
}

// Returns once whoever holds the LCD lock has released it.
void LcdImage::sync() { std::lock_guard guard(lock_); }

void LcdImage::rebuildPalette(std::int16_t contrast, std::int16_t brightness, bool backlight) {
  std::array<std::uint32_t, kLevels> palette = buildPalette(contrast, brightness, backlight);
  std::lock_guard guard(lock_);
  contrast_ = contrast;
  brightness_ = brightness;
  backlight_ = backlight;
  palette_ = palette;
  std::uint8_t* entries = block_.get() + kHeaderBytes;
  // Written little-endian from 0x00RRGGBB, which lays out blue, green, red, 0 as the header's
  // palette expects.
  for (int i = 0; i < kLevels; ++i) putLe32(entries + 4 * i, palette[i] & 0x00FFFFFFu);
}

void LcdImage::setContrast(std::int16_t contrast) {
  // Keeps the read of the other two settings and the rebuild together, so concurrent setters
  // cannot undo each other's change.
  std::lock_guard settings(settingsLock_);
  rebuildPalette(contrast, brightness(), backlight());
}

void LcdImage::setBrightness(std::int16_t brightness) {
  std::lock_guard settings(settingsLock_);
  rebuildPalette(contrast(), brightness, backlight());
}

void LcdImage::setBacklight(std::uint8_t on) {
  std::lock_guard settings(settingsLock_);
  rebuildPalette(contrast(), brightness(), on != 0);
}

std::int16_t LcdImage::contrast() const {
  std::lock_guard guard(lock_);
  return contrast_;
}
std::int16_t LcdImage::brightness() const {
  std::lock_guard guard(lock_);
  return brightness_;
}
bool LcdImage::backlight() const {
  std::lock_guard guard(lock_);
  return backlight_;
}

void LcdImage::setRepaintListener(std::function<void()> listener) {
  auto held = std::make_shared<const std::function<void()>>(std::move(listener));
  std::lock_guard guard(lock_);
  repaintListener_ = std::move(held);
}

void LcdImage::snapshot(std::uint8_t* pixelsOut, std::uint32_t* paletteOut) const {
  std::lock_guard guard(lock_);
  if (pixelsOut != nullptr) std::memcpy(pixelsOut, pixels(), kFrameBytes);
  if (paletteOut != nullptr) std::copy(palette_.begin(), palette_.end(), paletteOut);
}

void LcdImage::requestCopy() {
  std::lock_guard guard(lock_);
  copyRequested_ = true;
}

bool LcdImage::cancelCopy() {
  std::lock_guard guard(lock_);
  const bool pending = copyRequested_;
  copyRequested_ = false;
  return pending;
}

void LcdImage::setCopyHandler(CopyHandler handler) {
  auto held = std::make_shared<const CopyHandler>(std::move(handler));
  std::lock_guard guard(lock_);
  copyHandler_ = std::move(held);
}

void LcdImage::setFrameListener(CopyHandler listener) {
  std::shared_ptr<const CopyHandler> held;
  // An empty listener leaves a null pointer, which present skips.
  if (listener) held = std::make_shared<const CopyHandler>(std::move(listener));
  std::lock_guard guard(lock_);
  frameListener_ = std::move(held);
  if (frameListener_) (*frameListener_)(pixels(), palette_.data());
}

std::vector<std::uint8_t> LcdImage::pngBytes() const {
  std::vector<std::uint8_t> frame(kFrameBytes);
  std::array<std::uint32_t, kLevels> palette{};
  // The snapshot is taken under the lock; encoding happens afterwards without it.
  snapshot(frame.data(), palette.data());
  return encodeLcdPng(frame.data(), palette.data());
}

bool LcdImage::writePng(const std::string& path, std::string* error) const {
  return writeFileBytes(path, pngBytes(), error);
}

}  // namespace r50::lcd

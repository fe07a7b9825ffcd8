#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/LcdPanel.h"

struct GifFileType;

namespace r50::lcd {

// Writes LCD frames as an animated GIF through giflib: 320 x 320, the 16 screen colours as the
// colour table (a frame shown through other colours, after a contrast or backlight change,
// carries its own table), looping for ever.
//
// Frames arrive with the device time at which they were shown; each one stays on screen until
// the next different frame. GIF delays count hundredths of a second, so every frame's start
// and end are rounded on the recording's own time line and its delay is the difference: the
// remainders carry forward and the delays add up to the recorded time. A frame equal to the one
// before it only lengthens that one; a frame replaced within the same hundredth is never seen
// and is left out. A frame is written once its delay is known, as the part of the picture that
// changed since the frame before it.
class GifWriter {
 public:
  static constexpr int kWidth = platform::LcdPanel::kWidth;
  static constexpr int kHeight = platform::LcdPanel::kHeight;
  static constexpr int kLevels = 16;
  // The longest delay one GIF frame can carry; longer stills are written as several frames.
  static constexpr std::uint32_t kMaxDelay = 65535;

  GifWriter() = default;
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Creates (or replaces) the file. False with the reason in `error`.
  bool open(const std::string& path, std::string* error);
  // A frame (4-bit pixels, two per byte, left pixel in the high nibble, 160 bytes a row) shown
  // through `palette` (16 entries, 0xAARRGGBB) from `atMs` milliseconds after the recording
  // began. Times never go back.
  void add(const std::uint8_t* pixels, const std::uint32_t* palette, std::uint32_t atMs);
  // Ends the recording at `endMs` after its start: the last frame gets its delay and the file is
  // closed. False with the reason in `error` if anything could not be written.
  bool finish(std::uint32_t endMs, std::string* error);

  // Frames written to the file so far.
  int framesWritten() const { return framesWritten_; }
  // Hundredths of a second written so far.
  std::uint64_t delayWritten() const { return delayWritten_; }

 private:
  struct Picture {
    std::vector<std::uint8_t> indices;  // one byte a pixel, kWidth x kHeight
    std::array<std::uint32_t, kLevels> palette{};
    bool operator==(const Picture&) const = default;
  };

  static std::uint64_t hundredths(std::uint32_t ms) { return (std::uint64_t{ms} + 5) / 10; }
  void write(const Picture& picture, std::uint32_t delay);
  void fail(const char* what);

  GifFileType* gif_ = nullptr;
  std::string path_;
  std::string error_;
  bool started_ = false;  // the screen descriptor is written with the first frame's colours
  std::array<std::uint32_t, kLevels> globalPalette_{};
  bool hasPending_ = false;
  Picture pending_;  // shown, its delay not known yet
  std::uint64_t pendingStart_ = 0;
  bool hasShown_ = false;
  Picture shown_;  // the picture the file shows after its last frame
  int framesWritten_ = 0;
  std::uint64_t delayWritten_ = 0;
};

}  // namespace r50::lcd

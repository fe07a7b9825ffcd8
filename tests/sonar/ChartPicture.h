#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/lcd/LcdImage.h"

namespace r50::test {

// Writes a chart view's picture (pixel values, `width` x `height`, screen order: the column
// palette's colours already turned into gray levels by the graphics registry's pixel map) as the
// unit's LCD shows it, through the LCD palette with the light on. The picture sits in the 320 x 320 frame
// where the chart page puts a full-width chart (31 pixels of depth scale at the left, the title
// strip above); the rest of the frame is black.
inline bool writeChartPng(const std::uint8_t* picture, int width, int height,
                          const std::string& path, std::string* error) {
  constexpr int kLeft = 31;
  constexpr int kTop = 16;
  std::vector<std::uint8_t> frame(platform::LcdPanel::kFrameBytes, 0);
  for (int y = 0; y < height && y + kTop < platform::LcdPanel::kHeight; ++y) {
    for (int x = 0; x < width && x + kLeft < platform::LcdPanel::kWidth; ++x) {
      const std::uint8_t level = picture[static_cast<std::size_t>(y * width + x)] & 0x0F;
      const int px = x + kLeft;
      std::uint8_t& byte = frame[static_cast<std::size_t>((y + kTop) * platform::LcdPanel::kBytesPerRow + px / 2)];
      byte = (px % 2 == 0) ? static_cast<std::uint8_t>((byte & 0x0F) | (level << 4))
                           : static_cast<std::uint8_t>((byte & 0xF0) | level);
    }
  }
  lcd::LcdImage image;
  image.setBacklight(1);
  image.present(frame.data());
  return image.writePng(path, error);
}

}  // namespace r50::test

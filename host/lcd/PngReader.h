#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace r50::lcd {

// A PNG picture read for comparing colours: every colour type and bit depth PNG allows, without
// interlacing. Alpha and transparency are not looked at; 16-bit samples keep their high byte.
struct PngPicture {
  std::uint32_t width = 0, height = 0;  // known once the header is read
  std::vector<std::uint32_t> rgb;       // 0xRRGGBB, row by row, top row first
  std::string problem;                  // what is wrong ("it is 10 x 10 pixels, not ..."); empty when read
};

// Reads `size` bytes of untrusted data as a PNG. A picture that is not `wantWidth` x
// `wantHeight` is refused after its header, so a huge one is never unpacked.
PngPicture readPng(const std::uint8_t* data, std::size_t size, std::uint32_t wantWidth, std::uint32_t wantHeight);

}  // namespace r50::lcd

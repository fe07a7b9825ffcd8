#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace r50::lcd {

// Encodes a 320 x 320 LCD frame (4-bit pixels, two per byte, left pixel in the high nibble,
// 160 bytes per row, top row first) as a PNG with a 16-entry palette of 0xAARRGGBB colours.
// The PNG keeps the 4-bit indexed form, so every pixel value survives unchanged.
std::vector<std::uint8_t> encodeLcdPng(const std::uint8_t* pixels, const std::uint32_t* palette);

// Writes bytes to a file; false with a readable reason in `error` (when given) on failure.
bool writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes,
                    std::string* error);

}  // namespace r50::lcd

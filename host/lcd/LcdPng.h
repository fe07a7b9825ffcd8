#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace r50::lcd {

// Encodes `height` rows of `bytesPerRow` bytes, packed as PNG packs pixels of `bitDepth` bits
// (high bits leftmost), as a PNG: indexed colour through `palette` (0xAARRGGBB entries) when one
// is given, else gray.
std::vector<std::uint8_t> encodePng(int width, int height, int bitDepth, const std::uint8_t* rows,
                                    std::size_t bytesPerRow, const std::uint32_t* palette = nullptr,
                                    int paletteSize = 0);

// Encodes a 320 x 320 LCD frame (4-bit pixels, two per byte, left pixel in the high nibble,
// 160 bytes per row, top row first) as a PNG with a 16-entry palette of 0xAARRGGBB colours.
// The PNG keeps the 4-bit indexed form, so every pixel value survives unchanged.
std::vector<std::uint8_t> encodeLcdPng(const std::uint8_t* pixels, const std::uint32_t* palette);

// Writes bytes to a file; false with a readable reason in `error` (when given) on failure.
bool writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes,
                    std::string* error);

}  // namespace r50::lcd

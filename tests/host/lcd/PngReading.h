/*
 * Turns a PNG byte buffer into a DecodedPng that tests can inspect. It checks the signature, then
 * walks the chunks in order, verifying each CRC, keeping the IHDR fields and PLTE colours and
 * joining all IDAT data. Only once IEND has been seen is the joined data inflated, and each row
 * must begin with filter byte 0, which is dropped. The first failure stops decoding and is named
 * in problem, and ok is set only when every step has passed.
 */
#pragma once

// Reads back the PNGs the LCD image writes (4-bit indexed, 320 x 320, no filtering), so tests
// can compare pixels and colours.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace r50::test {

struct DecodedPng {
  bool ok = false;
  std::string problem;
  std::uint32_t width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  std::vector<std::uint32_t> palette;  // 0xFFRRGGBB
  std::vector<std::uint8_t> rows;      // packed rows without the filter bytes
};

inline std::uint32_t pngU32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

inline DecodedPng decodePng(const std::vector<std::uint8_t>& png) {
  DecodedPng out;
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0) {
    out.problem = "no signature";
    return out;
  }
  std::vector<std::uint8_t> packed;
  std::size_t at = 8;
  bool ended = false;
  while (at + 12 <= png.size()) {
    std::uint32_t length = pngU32(&png[at]);
    // A chunk that runs past the buffer ends the walk, which then reports no IEND unless IEND came
    // earlier.
    if (at + 12 + length > png.size()) break;
    std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
    const std::uint8_t* data = &png[at + 8];
    // The CRC covers the type and data but not the length field.
    uLong crc = crc32(crc32(0L, Z_NULL, 0), &png[at + 4], 4 + length);
    if (crc != pngU32(data + length)) {
      out.problem = "bad CRC in " + type;
      return out;
    }
    if (type == "IHDR") {
      out.width = pngU32(data);
      out.height = pngU32(data + 4);
      out.bitDepth = data[8];
      out.colourType = data[9];
    } else if (type == "PLTE") {
      for (std::uint32_t i = 0; i + 2 < length; i += 3)
        out.palette.push_back(0xFF000000u | std::uint32_t{data[i]} << 16 |
                              std::uint32_t{data[i + 1]} << 8 | data[i + 2]);
    } else if (type == "IDAT") {
      packed.insert(packed.end(), data, data + length);
    } else if (type == "IEND") {
      ended = true;
    }
    at += 12 + length;
  }
  if (!ended) {
    out.problem = "no IEND";
    return out;
  }
  // Bytes per packed row, rounded up: 320 pixels at 4 bits give (1280 + 7) / 8 = 160, so raw holds
  // 320 x 161 bytes.
  std::size_t rowBytes = (out.width * static_cast<std::uint32_t>(out.bitDepth) + 7) / 8;
  std::vector<std::uint8_t> raw(out.height * (rowBytes + 1));
  uLongf rawLength = raw.size();
  // The inflated output must fill raw exactly, so too little or too much image data fails.
  if (uncompress(raw.data(), &rawLength, packed.data(), packed.size()) != Z_OK ||
      rawLength != raw.size()) {
    out.problem = "bad image data";
    return out;
  }
  for (std::uint32_t y = 0; y < out.height; ++y) {
    const std::uint8_t* row = &raw[y * (rowBytes + 1)];
    if (row[0] != 0) {
      out.problem = "unexpected filter";
      return out;
    }
    out.rows.insert(out.rows.end(), row + 1, row + 1 + rowBytes);
  }
  out.ok = true;
  return out;
}

}  // namespace r50::test

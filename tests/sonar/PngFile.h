/*
 * Builds a whole grayscale PNG in memory, then writes it in one go. The file holds the signature,
 * an IHDR chunk, one IDAT chunk and an empty IEND chunk. The IDAT chunk carries a zlib stream of
 * uncompressed stored blocks over rows that each start with a filter byte. `gray` must hold at
 * least width x height bytes, row by row.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace r50::test {

// Writes an 8-bit gray image as a PNG file (zlib stream of stored blocks: no compression, no
// library). Returns false when the file cannot be written.
inline bool writeGrayPng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& gray) {
  const auto crc32 = [](const std::uint8_t* data, std::size_t length, std::uint32_t crc = 0xFFFFFFFFu) {
    for (std::size_t i = 0; i < length; ++i) {
      crc ^= data[i];
      // Bitwise reflected CRC-32: `0u - (crc & 1u)` is all ones only when the low bit is set, so
      // the polynomial is XORed in just then. The final complement is left to the caller.
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
  };
  const auto put32 = [](std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
  };
  std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto chunk = [&](const char* type, const std::vector<std::uint8_t>& body) {
    put32(file, static_cast<std::uint32_t>(body.size()));
    // The CRC covers the type and the body but not the length, so both are copied into one buffer.
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    file.insert(file.end(), typed.begin(), typed.end());
    put32(file, crc32(typed.data(), typed.size()) ^ 0xFFFFFFFFu);
  };
  std::vector<std::uint8_t> header;
  put32(header, static_cast<std::uint32_t>(width));
  put32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit gray, no interlace
  chunk("IHDR", header);

  std::vector<std::uint8_t> raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    raw.insert(raw.end(), gray.begin() + y * width, gray.begin() + (y + 1) * width);
  }
  // Header 0x78 0x01 means deflate with a 32K window; 0x7801 is 30721 = 31 x 991, as zlib
  // requires.
  std::vector<std::uint8_t> zlib = {0x78, 0x01};
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521u;
    b = (b + a) % 65521u;
  }
  // A stored block holds at most 65535 bytes. `at == 0` still emits one final block when there are
  // no rows. Each block has a type byte (1 marks the last), then its length and the length's ones'
  // complement, low byte first.
  for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    const std::size_t length = std::min<std::size_t>(65535, raw.size() - at);
    const bool last = at + length >= raw.size();
    zlib.push_back(last ? 1 : 0);
    zlib.push_back(static_cast<std::uint8_t>(length & 0xFF));
    zlib.push_back(static_cast<std::uint8_t>(length >> 8));
    zlib.push_back(static_cast<std::uint8_t>(~length & 0xFF));
    zlib.push_back(static_cast<std::uint8_t>((~length >> 8) & 0xFF));
    zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                raw.begin() + static_cast<std::ptrdiff_t>(at + length));
    if (last) break;
  }
  put32(zlib, (b << 16) | a);
  chunk("IDAT", zlib);
  chunk("IEND", {});

  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  // A failing close can also lose buffered data, so the write succeeds only if both steps do.
  return std::fclose(out) == 0 && written;
}

}  // namespace r50::test

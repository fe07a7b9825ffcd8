/*
 * Decodes a PNG held in memory into one 0xRRGGBB word per pixel, for comparing colours. readPng
 * walks the chunks in order and checks each checksum. It reads the header first, gathers palette
 * entries and joins the compressed data until the end chunk. It then inflates everything at once,
 * undoes each row's filter from top to bottom in place, and turns each pixel into a colour through
 * the palette, its three colour samples or its gray level. Every failure goes through failed,
 * which keeps the size read so far but empties the pixels.
 */
#include "host/lcd/PngReader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace r50::lcd {

namespace {

// Reads four bytes as a big-endian number, the order PNG stores lengths, sizes and checksums in;
// 00 00 01 40 gives 320.
std::uint32_t u32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

PngPicture failed(PngPicture picture, std::string problem) {
  picture.problem = std::move(problem);
  picture.rgb.clear();
  return picture;
}

// The channels of each colour type, or 0 for a type PNG does not have; and whether the bit depth
// is one the type allows.
int channelsOf(int colourType) {
  switch (colourType) {
    case 0: return 1;  // gray
    case 2: return 3;  // red, green, blue
    case 3: return 1;  // palette index
    case 4: return 2;  // gray, alpha
    case 6: return 4;  // red, green, blue, alpha
    default: return 0;
  }
}

bool depthAllowed(int colourType, int depth) {
  switch (colourType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    default: return depth == 8 || depth == 16;
  }
}

// The Paeth predictor picks whichever of left, up and up-left is nearest to left + up - up-left,
// preferring left and then up on ties. With a=10, b=20 and c=15, p is 15 and c wins.
int paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

}  // namespace

PngPicture readPng(const std::uint8_t* data, std::size_t size, std::uint32_t wantWidth, std::uint32_t wantHeight) {
  PngPicture picture;
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return failed(picture, "it is not a PNG picture");

  int depth = 0, colourType = -1;
  std::vector<std::uint32_t> palette;
  std::vector<std::uint8_t> packed;
  bool ended = false;
  std::size_t at = 8;
  while (!ended) {
    // The length, type and checksum take 12 bytes, so a file that stops before its end chunk fails
    // here.
    if (size - at < 12) return failed(picture, "it is cut short");
    const std::uint32_t length = u32(data + at);
    // Compared with what remains rather than added to `at`, so a huge length cannot wrap the sum.
    if (length > size - at - 12) return failed(picture, "it is cut short");
    const std::uint8_t* type = data + at + 4;
    const std::uint8_t* body = type + 4;
    // The checksum covers the four type bytes and the body, not the length.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), type, static_cast<uInt>(length + 4));
    if (crc != u32(body + length)) return failed(picture, "it is damaged (a chunk's checksum does not match)");
    // Moving past the chunk before looking at it lets every branch fall through to the next chunk.
    // Chunks of other names are passed over once their checksum is checked.
    at += 12 + std::size_t{length};
    const std::string name(reinterpret_cast<const char*>(type), 4);

    if (colourType < 0 && name != "IHDR") return failed(picture, "it is not a PNG picture (no header first)");
    if (name == "IHDR") {
      if (colourType >= 0 || length != 13) return failed(picture, "it is not a PNG picture (a bad header)");
      picture.width = u32(body);
      picture.height = u32(body + 4);
      depth = body[8];
      colourType = body[9];
      if (channelsOf(colourType) == 0 || !depthAllowed(colourType, depth) || body[10] != 0 || body[11] != 0 ||
          body[12] > 1 || picture.width == 0 || picture.height == 0) {
        return failed(picture, "it is not a PNG picture (a bad header)");
      }
      if (picture.width != wantWidth || picture.height != wantHeight) {
        return failed(picture, "it is " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                                   " pixels, not " + std::to_string(wantWidth) + " x " + std::to_string(wantHeight));
      }
      if (body[12] == 1) return failed(picture, "it is an interlaced PNG; save it without interlacing");
    } else if (name == "PLTE") {
      // Allows at most 256 entries of three bytes; a second palette chunk would add its entries
      // after the first.
      if (length % 3 != 0 || length > 3 * 256) return failed(picture, "its palette is damaged");
      for (std::uint32_t i = 0; i < length; i += 3) {
        palette.push_back(std::uint32_t{body[i]} << 16 | std::uint32_t{body[i + 1]} << 8 | body[i + 2]);
      }
    } else if (name == "IDAT") {
      // The image data may be split across many chunks, and the zlib stream is only whole once
      // they are joined.
      packed.insert(packed.end(), body, body + length);
    } else if (name == "IEND") {
      ended = true;
    }
  }
  if (colourType == 3 && palette.empty()) return failed(picture, "it has palette colours but no palette");

  const int channels = channelsOf(colourType);
  const std::size_t bitsPerPixel = static_cast<std::size_t>(channels * depth);
  // Gives the bytes in one unfiltered row: 320 pixels of 4 bits give 160, and 320 of 8-bit RGB
  // give 960.
  const std::size_t rowBytes = (picture.width * bitsPerPixel + 7) / 8;
  // This is one whole pixel back, or the previous byte when pixels are smaller than a byte: 3 for
  // 8-bit RGB, 1 for 4-bit indices.
  const std::size_t step = std::max<std::size_t>(1, bitsPerPixel / 8);  // the filters' left neighbour
  std::vector<std::uint8_t> raw(picture.height * (rowBytes + 1));
  uLongf rawLength = static_cast<uLongf>(raw.size());
  // The inflated size must match exactly: a shorter stream leaves rawLength short, and a longer
  // one does not fit the buffer.
  if (uncompress(raw.data(), &rawLength, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
      rawLength != raw.size()) {
    return failed(picture, "its image data is damaged");
  }

  // Undo each row's filter in place, against the row above (zeros above the first).
  std::vector<std::uint8_t> zeros(rowBytes, 0);
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    std::uint8_t* row = &raw[y * (rowBytes + 1)];
    const std::uint8_t filter = row[0];
    std::uint8_t* line = row + 1;
    // Rows are undone from top to bottom, so the row above has already been restored when it is
    // used here.
    const std::uint8_t* above = y == 0 ? zeros.data() : line - (rowBytes + 1);
    for (std::size_t i = 0; i < rowBytes; ++i) {
      const int left = i >= step ? line[i - step] : 0;
      const int up = above[i];
      const int upLeft = i >= step ? above[i - step] : 0;
      int predicted;
      switch (filter) {
        case 0: predicted = 0; break;
        case 1: predicted = left; break;
        case 2: predicted = up; break;
        case 3: predicted = (left + up) / 2; break;
        case 4: predicted = paeth(left, up, upLeft); break;
        default: return failed(picture, "its image data is damaged (an unknown row filter)");
      }
      line[i] = static_cast<std::uint8_t>(line[i] + predicted);
    }
  }

  // Each sample as 8 bits: small depths scaled up, 16 bits cut to their high byte.
  picture.rgb.resize(std::size_t{picture.width} * picture.height);
  // This is the largest sample value at depths up to 8. Samples of 16 bits are read as their high
  // byte, so it is 255 there too.
  const int maxSample = (1 << std::min(depth, 8)) - 1;
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    const std::uint8_t* line = &raw[y * (rowBytes + 1) + 1];
    auto sample = [&](std::size_t index) -> int {
      if (depth == 16) return line[index * 2];
      if (depth == 8) return line[index];
      const std::size_t bit = index * static_cast<std::size_t>(depth);
      // Packed samples are read high bits first: at depth 4, index 3 is bit 12 in byte 1, shifted
      // by 8 - 4 - 4 = 0, which is the low nibble.
      return (line[bit / 8] >> (8 - depth - static_cast<int>(bit % 8))) & maxSample;
    };
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      const std::size_t first = std::size_t{x} * static_cast<std::size_t>(channels);
      std::uint32_t colour;
      if (colourType == 3) {
        const int index = sample(first);
        if (static_cast<std::size_t>(index) >= palette.size()) return failed(picture, "a pixel's colour is not in its palette");
        colour = palette[static_cast<std::size_t>(index)];
      } else if (colourType == 2 || colourType == 6) {
        // Red, green and blue come first in each pixel; the alpha sample of type 6 is never read.
        colour = static_cast<std::uint32_t>(sample(first)) << 16 | static_cast<std::uint32_t>(sample(first + 1)) << 8 |
                 static_cast<std::uint32_t>(sample(first + 2));
      } else {
        // Gray, with or without alpha, is stretched to 0..255: a 2-bit value of 2 gives 2 * 255 /
        // 3 = 170.
        const auto gray = static_cast<std::uint32_t>(sample(first) * 255 / maxSample);
        colour = gray << 16 | gray << 8 | gray;
      }
      picture.rgb[std::size_t{y} * picture.width + x] = colour;
    }
  }
  return picture;
}

}  // namespace r50::lcd

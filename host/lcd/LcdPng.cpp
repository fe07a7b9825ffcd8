#include "host/lcd/LcdPng.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/LcdPanel.h"

namespace r50::lcd {

namespace {

using Panel = platform::LcdPanel;

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// One chunk: length, type, data, and the CRC-32 of type and data.
void putChunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data,
              std::size_t length) {
  putU32(out, static_cast<std::uint32_t>(length));
  std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  if (length != 0) out.insert(out.end(), data, data + length);
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, out.data() + typeAt, static_cast<uInt>(4 + length));
  putU32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::vector<std::uint8_t> encodePng(int width, int height, int bitDepth, const std::uint8_t* rows,
                                    std::size_t bytesPerRow, const std::uint32_t* palette,
                                    int paletteSize) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> out(kSignature, kSignature + 8);

  std::vector<std::uint8_t> header;
  putU32(header, static_cast<std::uint32_t>(width));
  putU32(header, static_cast<std::uint32_t>(height));
  header.push_back(static_cast<std::uint8_t>(bitDepth));
  header.push_back(palette != nullptr ? 3 : 0);  // indexed colour, or gray
  header.push_back(0);  // deflate
  header.push_back(0);  // adaptive filtering
  header.push_back(0);  // no interlace
  putChunk(out, "IHDR", header.data(), header.size());

  if (palette != nullptr) {
    std::vector<std::uint8_t> colours;
    for (int i = 0; i < paletteSize; ++i) {
      colours.push_back(static_cast<std::uint8_t>(palette[i] >> 16));
      colours.push_back(static_cast<std::uint8_t>(palette[i] >> 8));
      colours.push_back(static_cast<std::uint8_t>(palette[i]));
    }
    putChunk(out, "PLTE", colours.data(), colours.size());
  }

  // Each row: filter type 0, then the row's bytes as they are.
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(height) * (bytesPerRow + 1));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    const std::uint8_t* row = rows + static_cast<std::size_t>(y) * bytesPerRow;
    raw.insert(raw.end(), row, row + bytesPerRow);
  }
  uLongf packedLength = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packedLength);
  compress2(packed.data(), &packedLength, raw.data(), static_cast<uLong>(raw.size()), 6);
  putChunk(out, "IDAT", packed.data(), packedLength);
  putChunk(out, "IEND", nullptr, 0);
  return out;
}

std::vector<std::uint8_t> encodeLcdPng(const std::uint8_t* pixels, const std::uint32_t* palette) {
  // PNG packs 4-bit pixels with the leftmost in the high nibble, as the LCD does, so every
  // pixel value survives unchanged.
  return encodePng(Panel::kWidth, Panel::kHeight, 4, pixels, Panel::kBytesPerRow, palette, 16);
}

namespace {

// The permission bits a newly created file gets in this process (its umask applied to 0666),
// read without changing the umask, which other threads may be relying on.
mode_t newFileMode() {
  mode_t mask = 022;
  if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[128];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      unsigned value = 0;
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = static_cast<mode_t>(value);
        break;
      }
    }
    std::fclose(status);
  }
  return 0666 & ~mask;
}

}  // namespace

bool writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes,
                    std::string* error) {
  auto fail = [&](const char* what, int code) {
    if (error != nullptr) *error = std::string(what) + " " + path + ": " + std::strerror(code);
    return false;
  };
  // The bytes go to a new file of our own beside the target, which then replaces the target in
  // one step: whatever stood at the path (a FIFO, a link to another file) is never written
  // through, and a failed write leaves the old file as it was.
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return fail("cannot create", errno);
  std::size_t done = 0;
  int problem = 0;
  while (done < bytes.size() && problem == 0) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      problem = errno;
    }
  }
  if (problem == 0 && ::fchmod(fd, newFileMode()) != 0) problem = errno;
  if (::close(fd) != 0 && problem == 0) problem = errno;
  if (problem == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) problem = errno;
  if (problem != 0) {
    ::unlink(temporary.c_str());
    return fail("cannot write", problem);
  }
  return true;
}

}  // namespace r50::lcd

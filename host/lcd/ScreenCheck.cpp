/*
 * Checks the emulated LCD against an expected PNG and writes pictures the user can compare.
 * checkScreen reads the expected file with readPicture and decodes it with readPng at the panel's
 * size. It then compares each decoded colour with the palette colour of the screen's pixel, with
 * alpha dropped. When the file is unusable it writes NAME.actual.png through writeActual; on a
 * mismatch it also writes NAME.diff.png from encodeDiffPng, and it builds one message naming them.
 */
#include "host/lcd/ScreenCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/PrintableText.h"
#include "host/lcd/LcdPng.h"
#include "host/lcd/PngReader.h"
#include "platform/LcdPanel.h"

namespace r50::lcd {

namespace {

using Panel = platform::LcdPanel;

// A picture of the screen is small; a larger file is not one.
constexpr std::size_t kMaxPictureBytes = 16u << 20;
constexpr std::uint32_t kMarkColour = 0xFFFF0000;

// Drops the last four characters, so "shots/chart.png" becomes "shots/chart"; a name shorter than
// four characters is kept whole.
std::string baseOf(const std::string& file) {
  // Every name here ends in ".png" in some case: the script refuses any other.
  return file.size() >= 4 ? file.substr(0, file.size() - 4) : file;
}

// Two pixels share a byte, with the even x in the high nibble: x = 5 reads the low nibble of byte
// 2 of row y.
int pixelAt(const std::uint8_t* pixels, int x, int y) {
  const std::uint8_t pair = pixels[static_cast<std::size_t>(y) * Panel::kBytesPerRow + static_cast<std::size_t>(x / 2)];
  return (x % 2 == 0) ? pair >> 4 : pair & 0x0F;
}

// The bytes of an ordinary file, opened without waiting (a pipe in its place must not stop the
// run); empty with the reason in `problem` when they cannot be had.
std::vector<std::uint8_t> readPicture(const std::string& file, std::string& problem) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    problem = std::strerror(errno);
    return {};
  }
  std::vector<std::uint8_t> bytes;
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    problem = std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    problem = "it is not an ordinary file";
  } else if (static_cast<std::size_t>(status.st_size) > kMaxPictureBytes) {
    problem = "it is far larger than a picture of the screen";
  } else {
    // This happens only after the size test, so the buffer never exceeds kMaxPictureBytes.
    bytes.resize(static_cast<std::size_t>(status.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
      // Interrupted reads are retried; a read of zero means the file shrank after fstat measured
      // it.
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n == 0 || errno != EINTR) {
        problem = n == 0 ? "it became shorter while being read" : std::strerror(errno);
        break;
      }
    }
  }
  ::close(fd);
  // Any problem discards whatever was read, so callers test `problem`, not the bytes.
  if (!problem.empty()) return {};
  return bytes;
}

// Writes the screen as NAME.actual.png; returns the sentence that points the user at it.
std::string writeActual(const std::uint8_t* pixels, const std::uint32_t* palette, const std::string& expected) {
  const std::string actual = actualFileFor(expected);
  std::string error;
  // Both sentences begin with "; " so the caller can append them to its own message; if writing
  // fails, the reason takes the place of the file's name.
  if (!writeFileBytes(actual, encodeLcdPng(pixels, palette), &error)) return "; " + host::printableText(error);
  return "; the screen is in " + host::printableText(actual);
}

}  // namespace

std::string actualFileFor(const std::string& expectedFile) { return baseOf(expectedFile) + ".actual.png"; }
std::string diffFileFor(const std::string& expectedFile) { return baseOf(expectedFile) + ".diff.png"; }

std::vector<std::uint8_t> encodeDiffPng(const std::uint8_t* pixels, const std::uint32_t* palette,
                                        const std::vector<bool>& differs) {
  // Sixteen faded grays for the screen, the red mark after them.
  std::uint32_t colours[17];
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t c = palette[i];
    const std::uint32_t gray = (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3;
    // Maps the average of red, green and blue into 96..224: black becomes 96 and white 96 + 128 =
    // 224, so the red mark stands out on any screen.
    const std::uint32_t faded = 96 + gray * 128 / 255;
    colours[i] = 0xFF000000u | faded << 16 | faded << 8 | faded;
  }
  colours[16] = kMarkColour;
  // Uses one byte per pixel at bit depth 8, since 17 colours do not fit a 4-bit index.
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(Panel::kWidth) * Panel::kHeight);
  for (int y = 0; y < Panel::kHeight; ++y) {
    for (int x = 0; x < Panel::kWidth; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * Panel::kWidth + static_cast<std::size_t>(x);
      // `differs` must hold one flag per panel pixel, in this same row-by-row order.
      rows[at] = static_cast<std::uint8_t>(differs[at] ? 16 : pixelAt(pixels, x, y));
    }
  }
  return encodePng(Panel::kWidth, Panel::kHeight, 8, rows.data(), Panel::kWidth, colours, 17);
}

ScreenCheck checkScreen(const std::uint8_t* pixels, const std::uint32_t* palette, const std::string& expectedFile) {
  ScreenCheck check;
  const std::string shown = host::printableText(expectedFile);
  // Even when the expected image cannot be used, the screen is still written as the actual
  // picture; no diff is made, as there is nothing to compare against.
  auto noExpected = [&](const std::string& why) {
    check.outcome = ScreenCheck::Outcome::NoExpected;
    check.problem = "cannot use expected image " + shown + ": " + why + writeActual(pixels, palette, expectedFile);
    return check;
  };

  std::string problem;
  const std::vector<std::uint8_t> bytes = readPicture(expectedFile, problem);
  if (!problem.empty()) return noExpected(problem);
  const PngPicture picture = readPng(bytes.data(), bytes.size(), Panel::kWidth, Panel::kHeight);
  if (!picture.problem.empty()) return noExpected(picture.problem);

  std::vector<bool> differs(static_cast<std::size_t>(Panel::kWidth) * Panel::kHeight);
  for (int y = 0; y < Panel::kHeight; ++y) {
    for (int x = 0; x < Panel::kWidth; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * Panel::kWidth + static_cast<std::size_t>(x);
      // The decoded picture has no alpha, so the palette's alpha byte is masked off before
      // comparing.
      if (picture.rgb[at] != (palette[pixelAt(pixels, x, y)] & 0xFFFFFF)) {
        differs[at] = true;
        ++check.differingPixels;
      }
    }
  }
  // A match leaves the outcome Matches and the problem empty, and writes no file.
  if (check.differingPixels == 0) return check;

  check.outcome = ScreenCheck::Outcome::Differs;
  // The message names the expected file and the count, with "pixel" only for exactly one, followed
  // by the actual file's sentence. The diff file's name, or the reason it could not be written,
  // comes last.
  check.problem = "the screen differs from " + shown + " in " + std::to_string(check.differingPixels) +
                  (check.differingPixels == 1 ? " pixel" : " pixels") + writeActual(pixels, palette, expectedFile);
  std::string error;
  if (writeFileBytes(diffFileFor(expectedFile), encodeDiffPng(pixels, palette, differs), &error)) {
    check.problem += ", the differences in red in " + host::printableText(diffFileFor(expectedFile));
  } else {
    check.problem += "; " + host::printableText(error);
  }
  return check;
}

bool writeExpected(const std::uint8_t* pixels, const std::uint32_t* palette, const std::string& expectedFile,
                   std::string* error) {
  return writeFileBytes(expectedFile, encodeLcdPng(pixels, palette), error);
}

}  // namespace r50::lcd

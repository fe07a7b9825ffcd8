#pragma once

#include <optional>
#include <string>

#include "host/desktop/Geometry.h"

namespace r50::desktop {

// The ".ini" file beside the program that remembers where the faceplate window was: section
// "WINDOW POSITION", keys "X" and "Y", decimal integers, and "SCALE", the window's size factor
// 1..4. Section and key names match without
// regard to case, as in any profile file.
//
// The file comes from outside and may hold anything: a missing, unreadable, oversized or
// malformed file, something that is not a regular file (a pipe, a folder), or a value that is
// not a whole number in the range of a 32-bit integer, reads as no position. Writing keeps every
// other line of the file as it was, and never replaces what could not be read.
class WindowPositionFile {
 public:
  static constexpr const char* kSection = "WINDOW POSITION";
  static constexpr const char* kScaleKey = "SCALE";
  static constexpr int kMaxScale = 4;
  // Larger files are not a window position file: they are neither read nor rewritten.
  static constexpr std::size_t kMaxBytes = 64 * 1024;

  static std::optional<Point> read(const std::string& path);
  // The remembered scale; none when missing or not a whole number from 1 to 4.
  static std::optional<int> readScale(const std::string& path);
  // Stores the position, and the scale when given; false if the file could not be written (the
  // old one is then intact).
  static bool write(const std::string& path, Point position,
                    std::optional<int> scale = std::nullopt);

  // Whether write() can keep a position there: the file is missing or an ordinary file, and its
  // folder takes new files.
  static bool canWrite(const std::string& path);

  // The same on the file's text.
  static std::optional<Point> parse(const std::string& text);
  static std::optional<int> parseScale(const std::string& text);
  static std::string update(const std::string& text, Point position,
                            std::optional<int> scale = std::nullopt);
};

}  // namespace r50::desktop

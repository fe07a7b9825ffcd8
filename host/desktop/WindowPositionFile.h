#pragma once

#include <optional>
#include <string>

#include "host/desktop/Geometry.h"

namespace r50::desktop {

// The ".ini" file beside the program that remembers where the faceplate window was: section
// "WINDOW POSITION", keys "X" and "Y", decimal integers. Section and key names match without
// regard to case, as in any profile file.
//
// The file comes from outside and may hold anything: a missing, unreadable, oversized or
// malformed file, something that is not a regular file (a pipe, a folder), or a value that is
// not a whole number in the range of a 32-bit integer, reads as no position. Writing keeps every
// other line of the file as it was, and never replaces what could not be read.
class WindowPositionFile {
 public:
  static constexpr const char* kSection = "WINDOW POSITION";
  // Larger files are not a window position file: they are neither read nor rewritten.
  static constexpr std::size_t kMaxBytes = 64 * 1024;

  static std::optional<Point> read(const std::string& path);
  // Stores the position; false if the file could not be written (the old one is then intact).
  static bool write(const std::string& path, Point position);

  // The same on the file's text.
  static std::optional<Point> parse(const std::string& text);
  static std::string update(const std::string& text, Point position);
};

}  // namespace r50::desktop

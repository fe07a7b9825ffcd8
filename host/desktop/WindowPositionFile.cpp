#include "host/desktop/WindowPositionFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace r50::desktop {

namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// "[name]" gives name; anything else is not a section header.
std::optional<std::string_view> sectionName(std::string_view line) {
  line = trim(line);
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
  return trim(line.substr(1, line.size() - 2));
}

// "key = value" gives key and value.
std::optional<std::pair<std::string_view, std::string_view>> entry(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return std::make_pair(trim(line.substr(0, equals)), trim(line.substr(equals + 1)));
}

std::optional<int> wholeNumber(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> result;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    result.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return result;
}

// What is at the file's place.
struct Existing {
  enum Kind {
    Missing,   // nothing: a new file may be made
    Text,      // a regular file, read whole
    Unusable,  // not a regular file, unreadable or too large: neither read nor replaced
  } kind = Missing;
  std::string text;
  mode_t permissions = 0;
};

Existing readExisting(const std::string& path) {
  Existing existing;
  // Opened without waiting, so that a pipe in the file's place cannot stop the program; only a
  // regular file is read.
  const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) {
    existing.kind = errno == ENOENT ? Existing::Missing : Existing::Unusable;
    return existing;
  }
  existing.kind = Existing::Unusable;
  struct stat status {};
  if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(file);
    return existing;
  }
  existing.permissions = status.st_mode & 0777;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(file, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (n == 0) {
      existing.kind = Existing::Text;
      break;
    }
    existing.text.append(buffer, static_cast<std::size_t>(n));
    if (existing.text.size() > WindowPositionFile::kMaxBytes) break;
  }
  ::close(file);
  if (existing.kind != Existing::Text) existing.text.clear();
  return existing;
}

bool writeWhole(int file, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(file, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<Point> WindowPositionFile::parse(const std::string& text) {
  std::optional<int> x, y;
  bool inSection = false;
  for (std::string_view line : lines(text)) {
    if (auto name = sectionName(line)) {
      inSection = sameName(*name, kSection);
      continue;
    }
    if (!inSection) continue;
    auto keyValue = entry(line);
    if (!keyValue) continue;
    // The first entry of a key counts, as with any profile reader.
    if (sameName(keyValue->first, "X") && !x) {
      x = wholeNumber(keyValue->second);
      if (!x) return std::nullopt;
    } else if (sameName(keyValue->first, "Y") && !y) {
      y = wholeNumber(keyValue->second);
      if (!y) return std::nullopt;
    }
  }
  if (!x || !y) return std::nullopt;
  return Point{*x, *y};
}

std::optional<int> WindowPositionFile::parseScale(const std::string& text) {
  bool inSection = false;
  for (std::string_view line : lines(text)) {
    if (auto name = sectionName(line)) {
      inSection = sameName(*name, kSection);
      continue;
    }
    auto keyValue = entry(line);
    if (!inSection || !keyValue || !sameName(keyValue->first, kScaleKey)) continue;
    const std::optional<int> scale = wholeNumber(keyValue->second);
    if (!scale || *scale < 1 || *scale > kMaxScale) return std::nullopt;
    return scale;
  }
  return std::nullopt;
}

std::string WindowPositionFile::update(const std::string& text, Point position,
                                       std::optional<int> scale) {
  std::vector<std::pair<const char*, std::string>> values = {{"X", std::to_string(position.x)},
                                                             {"Y", std::to_string(position.y)}};
  if (scale) values.emplace_back(kScaleKey, std::to_string(*scale));
  std::vector<bool> written(values.size(), false);
  const bool crlf = text.find("\r\n") != std::string::npos;
  const char* newline = crlf ? "\r\n" : "\n";
  std::string out;
  bool inSection = false;
  bool sectionSeen = false;
  auto writeMissing = [&] {
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (!written[k]) (out += values[k].first) += "=" + values[k].second + newline;
      written[k] = true;
    }
  };
  for (std::string_view line : lines(text)) {
    if (auto name = sectionName(line)) {
      if (inSection) writeMissing();
      inSection = sameName(*name, kSection);
      sectionSeen = sectionSeen || inSection;
    } else if (inSection) {
      bool replaced = false;
      if (auto keyValue = entry(line)) {
        for (std::size_t k = 0; k < values.size(); ++k) {
          // The first entry of the key takes the value; later duplicates stay as they were.
          if (sameName(keyValue->first, values[k].first) && !written[k]) {
            (out += keyValue->first) += "=" + values[k].second + newline;
            written[k] = replaced = true;
          }
        }
      }
      if (replaced) continue;
    }
    (out += line) += newline;
  }
  if (inSection) writeMissing();
  if (!sectionSeen) {
    ((out += "[") += kSection) += std::string("]") + newline;
    writeMissing();
  }
  return out;
}

std::optional<Point> WindowPositionFile::read(const std::string& path) {
  const Existing existing = readExisting(path);
  if (existing.kind != Existing::Text) return std::nullopt;
  return parse(existing.text);
}

std::optional<int> WindowPositionFile::readScale(const std::string& path) {
  const Existing existing = readExisting(path);
  if (existing.kind != Existing::Text) return std::nullopt;
  return parseScale(existing.text);
}

bool WindowPositionFile::canWrite(const std::string& path) {
  if (readExisting(path).kind == Existing::Unusable) return false;
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  // The file is replaced by a new one made beside it, so the folder must take files.
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool WindowPositionFile::write(const std::string& path, Point position, std::optional<int> scale) {
  const Existing existing = readExisting(path);
  // Anything but a regular file read whole, or no file at all, is left alone.
  if (existing.kind == Existing::Unusable) return false;
  const std::string updated = update(existing.text, position, scale);

  // Written to a new file of a name of its own beside the old one, made afresh (never through a
  // link planted under that name, and never shared with another instance), then renamed over
  // it: the old file stays whole until the new one is complete on disk.
  std::string temporary = path + ".XXXXXX";
  const int file = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (file < 0) return false;
  // A new file is only readable by its owner; a replaced one keeps the permissions it had.
  bool written = existing.kind == Existing::Missing || ::fchmod(file, existing.permissions) == 0;
  written = written && writeWhole(file, updated) && ::fsync(file) == 0;
  written = ::close(file) == 0 && written;
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace r50::desktop

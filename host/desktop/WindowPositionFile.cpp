#include "host/desktop/WindowPositionFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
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

// The file's whole text; nothing if it cannot be read or is too large to be this file.
std::optional<std::string> readAll(const std::string& path, bool& exists) {
  std::ifstream file(path, std::ios::binary);
  exists = static_cast<bool>(file);
  if (!file) return std::nullopt;
  std::string text;
  char buffer[4096];
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(file.gcount()));
    if (text.size() > WindowPositionFile::kMaxBytes) return std::nullopt;
  }
  if (file.bad()) return std::nullopt;
  return text;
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

std::string WindowPositionFile::update(const std::string& text, Point position) {
  const std::string values[2] = {std::to_string(position.x), std::to_string(position.y)};
  const char* keys[2] = {"X", "Y"};
  bool written[2] = {false, false};
  const bool crlf = text.find("\r\n") != std::string::npos;
  const char* newline = crlf ? "\r\n" : "\n";

  std::string out;
  bool inSection = false;
  bool sectionSeen = false;
  auto writeMissing = [&] {
    for (int k = 0; k < 2; ++k) {
      if (!written[k]) (out += keys[k]) += "=" + values[k] + newline;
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
        for (int k = 0; k < 2; ++k) {
          // The first entry of the key takes the value; later duplicates stay as they were.
          if (sameName(keyValue->first, keys[k]) && !written[k]) {
            (out += keyValue->first) += "=" + values[k] + newline;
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
  bool exists = false;
  const std::optional<std::string> text = readAll(path, exists);
  return text ? parse(*text) : std::nullopt;
}

bool WindowPositionFile::write(const std::string& path, Point position) {
  bool exists = false;
  std::optional<std::string> text = readAll(path, exists);
  // A file that exists but cannot be read whole is left alone rather than replaced.
  if (exists && !text) return false;
  const std::string updated = update(text.value_or(std::string()), position);

  // Written beside the old file and renamed over it, so a failed write leaves the old one.
  const std::string temporary = path + ".new";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(updated.data(), static_cast<std::streamsize>(updated.size()));
    file.close();
    if (!file) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace r50::desktop

#pragma once

#include <cstdint>

namespace r50 {

// What the user sets on the Screen page. Kept in settings record 1, slot 0.
struct DisplaySettings {
  std::int16_t contrast = 10;    // 0..20
  std::int16_t brightness = 10;  // 0..10; 0 switches the light off
  std::int32_t palette = 0;      // 0 Normal, 1 High Contrast, 2 Night Viewing, 3 User
  std::uint16_t timeout = 30;
  friend bool operator==(const DisplaySettings&, const DisplaySettings&) = default;
};

}  // namespace r50

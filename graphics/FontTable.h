#pragma once

#include <cstdint>

#include "graphics/BitmapFont.h"

namespace r50 {

// Names a built-in font. Ids 0..30; 0, 1, 6, 7, 14, 15 and 25 are empty. The text fonts 2-5 and
// 8-13 grow with their id, so a family of sizes occupies consecutive ids and fitting a text
// steps from one id to its neighbours until it meets an empty id.
using FontId = std::int16_t;

inline constexpr FontId kFontIdCount = 31;
// Fitting a text to a box changes the font only below this id.
inline constexpr FontId kFirstFixedFontId = 25;

// The font of an id; none for an empty id or one outside 0..30.
const BitmapFont* fontOf(int id);

struct FontMetrics {
  std::int16_t lineHeight = 0;
  std::int16_t descent = 0;
  std::int16_t ascent = 0;
  std::int16_t halo = 0;
};

// The font's line height, descent, ascent and halo: result 0, or 1 (and all four zero) for an
// empty id or one outside 0..30.
int fontMetrics(int id, FontMetrics& metrics);

}  // namespace r50

/*
 * Maps font ids to the bitmap fonts built from constant blocks; fontOf bounds-checks the id, and
 * fontMetrics reads a font's header values through it.
 */
#include "graphics/FontTable.h"

#include "graphics/fonts/FontBlocks.h"

namespace r50 {

namespace {

constexpr BitmapFont kFont02{fonts::kFont02}, kFont03{fonts::kFont03}, kFont04{fonts::kFont04},
    kFont05{fonts::kFont05}, kFont08{fonts::kFont08}, kFont09{fonts::kFont09},
    kFont10{fonts::kFont10}, kFont11{fonts::kFont11}, kFont12{fonts::kFont12},
    kFont13{fonts::kFont13}, kFont16{fonts::kFont16}, kFont17{fonts::kFont17},
    kFont18{fonts::kFont18}, kFont19{fonts::kFont19}, kFont20{fonts::kFont20},
    kFont21{fonts::kFont21}, kFont22{fonts::kFont22}, kFont23{fonts::kFont23},
    kFont24{fonts::kFont24}, kFont26{fonts::kFont26}, kFont27{fonts::kFont27},
    kFont28{fonts::kFont28}, kFont29{fonts::kFont29}, kFont30{fonts::kFont30};

// Ids 0, 1, 6, 7, 14, 15 and 25 have no font and yield null.
constexpr const BitmapFont* kFontTable[kFontIdCount] = {
    nullptr,  nullptr,  &kFont02, &kFont03, &kFont04, &kFont05, nullptr,  nullptr,
    &kFont08, &kFont09, &kFont10, &kFont11, &kFont12, &kFont13, nullptr,  nullptr,
    &kFont16, &kFont17, &kFont18, &kFont19, &kFont20, &kFont21, &kFont22, &kFont23,
    &kFont24, nullptr,  &kFont26, &kFont27, &kFont28, &kFont29, &kFont30,
};

}  // namespace

const BitmapFont* fontOf(int id) {
  // Negative ids and ids at or past kFontIdCount give null rather than reading outside the table.
  if (id < 0 || id >= kFontIdCount) return nullptr;
  return kFontTable[id];
}

int fontMetrics(int id, FontMetrics& metrics) {
  const BitmapFont* font = fontOf(id);
  // A missing font zeroes every field and reports 1; a found font reports 0.
  if (font == nullptr) {
    metrics = FontMetrics{};
    return 1;
  }
  // Each value is the header's signed byte; lineGap and spacing are not among the metrics.
  metrics.lineHeight = static_cast<std::int16_t>(font->lineHeight());
  metrics.descent = static_cast<std::int16_t>(font->descent());
  metrics.ascent = static_cast<std::int16_t>(font->ascent());
  metrics.halo = static_cast<std::int16_t>(font->halo());
  return 0;
}

}  // namespace r50

// Draws a specimen sheet of every built-in font, as the unit draws text: each font's glyphs of
// set 0 and set 1 (and, in the fonts with both sets, the language names) with their halo (white
// bodies, black rings) on the sonar chart's gray, through the LCD's palette. Writes the sheet at
// 1:1 and enlarged three times, for looking at the glyphs.
//
//   font_specimen OUT_BASE      writes OUT_BASE.png and OUT_BASE-3x.png

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/String.h"
#include "graphics/FontTable.h"
#include "graphics/Surface.h"
#include "graphics/TextMeasure.h"
#include "graphics/TextPainter.h"
#include "graphics/strings/LanguageStrings.h"
#include "host/lcd/LcdImage.h"
#include "host/lcd/LcdPng.h"

namespace {

using namespace r50;

constexpr int kSheetWidth = 640;
constexpr int kMargin = 8;
constexpr std::uint8_t kChartGray = 8;
constexpr std::uint8_t kWhite = 15;
constexpr std::uint8_t kBlack = 0;

// An 8-bit indexed PNG of the Surface's pixel values, each pixel `scale` x `scale`.
std::vector<std::uint8_t> encodePng(const Surface& surface, int scale,
                                    const std::array<std::uint32_t, 16>& palette) {
  const int width = surface.width() * scale, height = surface.height() * scale;
  std::vector<std::uint8_t> rows;
  rows.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) rows.push_back(surface.pixel(x / scale, y / scale));
  }
  return lcd::encodePng(width, height, 8, rows.data(), static_cast<std::size_t>(width),
                        palette.data(), 16);
}

// Every glyph of a set once, in code order, in lines no wider than `width`.
String glyphsOf(const BitmapFont& font, int set, int width) {
  String text;
  std::vector<bool> seen(256, false);
  int lineWidth = 0;
  for (int code = 33; code < 256; ++code) {
    const std::uint8_t index = font.glyphIndex(set, static_cast<std::uint8_t>(code));
    if (index == 0 || seen[index]) continue;
    seen[index] = true;
    const TextCell cell{static_cast<std::uint8_t>(set), static_cast<std::uint8_t>(code)};
    if (lineWidth + font.glyph(cell).width > width) {
      text.append(String("\n"));
      lineWidth = 0;
    }
    text.append(String(cell));
    lineWidth += font.advance(cell);
  }
  return text;
}

struct Block {
  FontId id;
  String label;
  String lines;  // set 0, then set 1, wrapped to the sheet
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: font_specimen OUT_BASE  (writes OUT_BASE.png and OUT_BASE-3x.png)\n");
    return 2;
  }
  const BitmapFont& labelFont = *fontOf(2);
  std::vector<Block> blocks;
  int height = kMargin;
  for (FontId id = 0; id < kFontIdCount; ++id) {
    const BitmapFont* font = fontOf(id);
    if (font == nullptr) continue;
    const int width = kSheetWidth - 2 * kMargin - 2 * font->halo();
    String all = glyphsOf(*font, 0, width);
    if (font->glyphCount(1) > 0) {
      all.append(String("\n"));
      all.append(glyphsOf(*font, 1, width));
      // Text as the language page shows it: the language names, then "Language" in Russian.
      all.append(String("\n"));
      String names;
      for (const char* name : strings::kLanguageNames) {
        names.append(String(name));
        names.append(String(" "));
      }
      names.append(strings::kLanguage.text(LanguageIndex::Russian));
      all.append(wrapText(*font, names, width));
    }
    Block block{id, String(("Font " + std::to_string(id)).c_str()), all};
    height += measureText(labelFont, block.label).height + 2;
    height += measureText(*font, block.lines).height + 2 * font->halo() + kMargin;
    blocks.push_back(std::move(block));
  }
  SharedHandle<Surface> sheet = Surface::make(kSheetWidth, height);
  if (!sheet) {
    std::fprintf(stderr, "font_specimen: no memory for the sheet\n");
    return 1;
  }
  sheet->fillRows(0, 0, kSheetWidth - 1, height - 1, kChartGray);
  sheet->setColour(SlotText, kWhite);
  sheet->setColour(SlotHalo, kBlack);
  int y = kMargin;
  for (const Block& block : blocks) {
    const BitmapFont& font = *fontOf(block.id);
    sheet->state().font = &labelFont;
    TextPainter(*sheet).drawText(kMargin, y, block.label, TextHalo, TextLayoutMain);
    y += measureText(labelFont, block.label).height + 2;
    sheet->state().font = &font;
    TextPainter(*sheet).drawText(kMargin + font.halo(), y + font.halo(), block.lines, TextHalo,
                                 TextLayoutMain);
    y += measureText(font, block.lines).height + 2 * font.halo() + kMargin;
  }

  const auto palette = lcd::LcdImage::buildPalette(lcd::LcdImage::kDefaultContrast,
                                                   lcd::LcdImage::kDefaultBrightness, true);
  const std::string base = argv[1];
  for (const auto& [scale, suffix] : {std::pair{1, ".png"}, std::pair{3, "-3x.png"}}) {
    std::string error;
    if (!lcd::writeFileBytes(base + suffix, encodePng(*sheet, scale, palette), &error)) {
      std::fprintf(stderr, "font_specimen: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}

#pragma once

#include <cstdint>

#include "foundation/String.h"
#include "graphics/BitmapFont.h"
#include "graphics/FontTable.h"

namespace r50 {

// The size of a block of text lines in a font, without the halo.
struct TextSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const TextSize&, const TextSize&) = default;
};

// Code 10 ends a line in every glyph set; code 32 of sets 0 and 1 is a space between words.
constexpr bool isLineBreak(TextCell cell) { return cell.code == 10; }
constexpr bool isWordSpace(TextCell cell) { return cell.code == ' ' && cell.set <= 1; }

// The block a text takes: the widest line's glyph widths plus spacings, less one spacing; the
// line height, and for every line break one line advance more. An empty text measures
// (-spacing, lineHeight).
TextSize measureText(const BitmapFont& font, const String& text);

// The characters first..last (clamped to the text) inside the block of a one-line text, as a
// text-entry field shows a selection.
struct TextRange {
  TextSize block;  // the whole text
  int x = 0;       // offset of character `first` from the start of its line
  int width = 0;   // of the range: its advances less one spacing
};
TextRange measureRange(const BitmapFont& font, const String& text, int first, int last);

// A copy of the text with line breaks put between words so that no line is wider than
// `maxWidth`; a word wider than that alone is cut. A space at a break is dropped; a hyphen
// ends a word and stays on its line; line breaks of the text are kept.
String wrapText(const BitmapFont& font, const String& text, int maxWidth);

// The result of fitting a text into a box.
struct FittedText {
  FontId font = 0;
  String text;
  TextSize size;
};

// Fits a text into maxWidth x maxHeight, starting from font `id` and stepping through the
// neighbouring ids of its family: smaller fonts first while the line is too wide; if that is not
// enough the text is wrapped and then grown again while the wrapped block stays inside. Ids
// 25 and above keep the font and the text and only measure. Result 0, or 1 for an empty or
// unknown id (the outputs then empty).
int fitText(FontId id, const String& text, int maxWidth, int maxHeight, FittedText& fitted);

}  // namespace r50

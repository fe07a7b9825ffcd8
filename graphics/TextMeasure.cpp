/*
 * Measures and lays out text in a bitmap font. measureText gives the size of a whole block, and
 * measureRange gives the offset and width of a run of characters inside one line. wrapText inserts
 * line breaks between words so that lines stay within a width. fitText combines the others: it
 * steps through neighbouring font ids and may wrap the text to fit a box. Every width is a sum of
 * the font's per-cell advances less one trailing spacing. WordWrapper holds one pending word and
 * one pending separator, and commits them to its output at each space, line break, hyphen or
 * overflow.
 */
#include "graphics/TextMeasure.h"

#include <algorithm>
#include <optional>

namespace r50 {

// Each advance is counted with the spacing after its glyph, so one spacing is taken off the widest
// line. Two cells of advance 6 with spacing 1 measure 11 wide. The height starts at one lineHeight
// and grows by lineAdvance for each break.
TextSize measureText(const BitmapFont& font, const String& text) {
  int width = 0;
  int lineWidth = 0;
  int height = font.lineHeight();
  for (const TextCell cell : text.cells()) {
    if (isLineBreak(cell)) {
      width = std::max(width, lineWidth);
      lineWidth = 0;
      height += font.lineAdvance();
    } else {
      lineWidth += font.advance(cell);
    }
  }
  // The last line has no break after it, so its width only joins the maximum here.
  return TextSize{std::max(width, lineWidth) - font.spacing(), height};
}

TextRange measureRange(const BitmapFont& font, const String& text, int first, int last) {
  TextRange range;
  range.block = measureText(font, text);
  const int length = text.length();
  // An empty text keeps x and width at 0; clamping to length - 1 would otherwise use a bound of
  // -1.
  if (length == 0) return range;
  first = std::clamp(first, 0, length - 1);
  last = std::clamp(last, 0, length - 1);
  for (int i = 0; i < first; ++i) {
    const TextCell cell = text.at(static_cast<std::int16_t>(i));
    // x restarts at 0 after each break, so it is relative to the line that holds `first`.
    range.x = isLineBreak(cell) ? 0 : range.x + font.advance(cell);
  }
  // A reversed range returns with width 0 rather than minus one spacing.
  if (last < first) return range;
  for (int i = first; i <= last; ++i) {
    const TextCell cell = text.at(static_cast<std::int16_t>(i));
    if (!isLineBreak(cell)) range.width += font.advance(cell);
  }
  range.width -= font.spacing();
  return range;
}

namespace {

// Builds the wrapped copy word by word.
class WordWrapper {
 public:
  WordWrapper(const BitmapFont& font, int maxWidth) : font_(font), maxWidth_(maxWidth) {
    spaceWidth_ = font.advance(TextCell::latin(' '));
  }

  void add(TextCell cell) {
    if (isLineBreak(cell)) {
      endWord();
      append(cell);
      lineWidth_ = 0;
      separator_.reset();
      return;
    }
    // Consecutive spaces collapse to the last one, because endWord with no pending word keeps the
    // old separator and this line overwrites it. A space at the start of a line is dropped, since
    // endWord ignores the separator when lineWidth_ is 0.
    if (isWordSpace(cell)) {
      endWord();
      separator_ = cell;
      return;
    }
    const int width = font_.advance(cell);
    // A word that alone grows wider than a line goes out as it is, on a line of its own, and the
    // cell that did not fit starts the next piece.
    if (wordLength_ > 0 && wordWidth_ + width - font_.spacing() > maxWidth_) {
      endWord();
      append(TextCell::latin('\n'));
      lineWidth_ = 0;
      separator_.reset();
    }
    word_.append(String(cell));
    ++wordLength_;
    wordWidth_ += width;
    // The hyphen stays at the end of the word it closes, so a wrap may happen right after it.
    if (cell == TextCell::latin('-')) endWord();
  }

  String finish() {
    endWord();
    // Moves the output out, so each wrapper yields its text once.
    return std::move(out_);
  }

 private:
  void endWord() {
    if (wordLength_ == 0) return;
    if (lineWidth_ == 0) {
      out_.append(word_);
      lineWidth_ = wordWidth_;
    } else {
      // The pending separator is charged the width of a Latin space, whatever cell it actually is.
      const int separatorWidth = separator_ ? spaceWidth_ : 0;
      // Example with maxWidth 40 and spacing 1: a line of 30, a space of 4 and a word of 10 give
      // 30 + 4 + 10 - 1 = 43. That exceeds 40, so the word goes to a new line and the space is
      // dropped.
      if (lineWidth_ + separatorWidth + wordWidth_ - font_.spacing() <= maxWidth_) {
        if (separator_) append(*separator_);
        out_.append(word_);
        lineWidth_ += separatorWidth + wordWidth_;
      } else {
        append(TextCell::latin('\n'));
        out_.append(word_);
        lineWidth_ = wordWidth_;
      }
    }
    separator_.reset();
    word_ = String();
    wordLength_ = 0;
    wordWidth_ = 0;
  }

  void append(TextCell cell) { out_.append(String(cell)); }

  const BitmapFont& font_;
  int maxWidth_;
  int spaceWidth_ = 0;
  String out_;
  String word_;
  int wordLength_ = 0;
  int wordWidth_ = 0;
  int lineWidth_ = 0;
  std::optional<TextCell> separator_;
};

}  // namespace

String wrapText(const BitmapFont& font, const String& text, int maxWidth) {
  WordWrapper wrapper(font, maxWidth);
  for (const TextCell cell : text.cells()) wrapper.add(cell);
  return wrapper.finish();
}

int fitText(FontId id, const String& text, int maxWidth, int maxHeight, FittedText& fitted) {
  const BitmapFont* font = fontOf(id);
  if (font == nullptr) {
    fitted = FittedText{};
    // For an unknown id, the outputs are reset before returning 1.
    return 1;
  }
  fitted.font = id;
  fitted.text = text;
  fitted.size = measureText(*font, text);
  if (id >= kFirstFixedFontId) return 0;

  auto usable = [](int candidate) {
    return candidate < kFirstFixedFontId ? fontOf(candidate) : nullptr;
  };
  // Shrinking accepts a width equal to maxWidth. It stops at the first lower id that has no font
  // or is a fixed id.
  while (fitted.size.width > maxWidth && usable(fitted.font - 1) != nullptr) {
    --fitted.font;
    font = fontOf(fitted.font);
    fitted.size = measureText(*font, text);
  }
  if (fitted.size.width <= maxWidth) return 0;

  // The text is wrapped in the smallest font the loop reached.
  String wrapped = wrapText(*font, text, maxWidth);
  TextSize size = measureText(*font, wrapped);
  fitted.size = size;
  if (size.width >= maxWidth || size.height >= maxHeight) return 0;  // unwrapped text, as given
  // Growing measures the same wrapped text without rewrapping it. It uses strict limits, so a
  // block that exactly reaches maxWidth or maxHeight counts as too big and ends the loop.
  while (const BitmapFont* larger = usable(fitted.font + 1)) {
    const TextSize grown = measureText(*larger, wrapped);
    if (grown.width >= maxWidth || grown.height >= maxHeight) break;
    ++fitted.font;
    size = grown;
  }
  fitted.text = std::move(wrapped);
  fitted.size = size;
  return 0;
}

}  // namespace r50

#pragma once

#include <cstdint>
#include <span>

#include "foundation/SharedArray.h"
#include "foundation/TextCell.h"

namespace r50 {

// The firmware's text: a counted run of TextCells, so that one text can mix the Latin-1 set and
// the second alphabet. It converts from and to the 8-bit markup of the string tables ("|1|"
// switches to set 1, "|0|" back to set 0), formats numbers for the display, sorts in natural
// order (numbers inside text by value) and parses numbers.
//
// The characters live in a buffer from the device heap: `capacity` cells, of which the first
// `length` are in use; no terminator is stored. An empty string without capacity holds no buffer.
// A String is a value: a copy has its own buffer. It is not locked; tasks exchange strings only
// by copying them.
//
// Nothing here throws or aborts. When the device heap is exhausted, a new string comes out empty
// and an operation on an existing one leaves it unchanged (those that can fail say so by
// returning false). A string holds at most kMaxLength characters; growing past that fails in the
// same way. Indexes out of range are clamped or ignored as each operation describes.
class String {
 public:
  static constexpr std::int16_t kMaxLength = 32767;

  String() = default;
  // One character.
  explicit String(TextCell cell);
  // An 8-bit text with markup, up to its first zero byte; the capacity is its byte count. At most
  // kMaxLength bytes are read. A null pointer gives an empty string.
  explicit String(const char* markup);
  // Exactly `byteCount` bytes of markup, zero bytes included; the capacity is byteCount and
  // characters of code 0 at the end are not counted in the length. A count below 0 reads nothing.
  String(const char* markup, int byteCount);
  // The characters `first` to `last` (inclusive) of `source`, clamped to its length; empty when
  // last < first.
  String(const String& source, std::int16_t first, std::int16_t last);

  String(const String& other);
  String(String&& other) noexcept;
  ~String() = default;
  // Reuses this string's buffer when it is large enough; an empty source frees the buffer.
  String& operator=(const String& other);
  String& operator=(String&& other) noexcept;

  // One character given as its 16-bit value (low byte set, high byte code).
  static String fromCharacter(std::uint16_t value);
  // One Latin-1 character.
  static String fromCode(std::uint8_t code);

  // Decimal text of an integer, with a "," between groups of three digits when `separators`
  // is set: -1234567 gives "-1,234,567".
  static String fromInt16(std::int16_t value, bool separators = false);
  static String fromInt32(std::int32_t value, bool separators = false);
  // Decimal text with `decimals` digits after the point, rounded half away from zero. A negative
  // value that rounds to zero keeps its sign ("-0.0"). A value too large for the field (13
  // integer digits, 14 without decimals) shows as all nines; not-a-number shows as zero.
  // Decimals below 0 count as 0, and at most kMaxDecimals are written.
  static constexpr std::int16_t kMaxDecimals = 18;
  static String fromFloat(float value, std::int16_t decimals);
  static String fromDouble(double value, std::int16_t decimals);
  // Integer text without separators, then padLeft(width, pad): fromIntPadded(42, 5, '0') gives
  // "00042", fromIntPadded(12345, 3, ' ') gives "123".
  static String fromIntPadded(std::int32_t value, std::int16_t width, std::uint8_t pad);
  // Decimal text, then padLeft to `width` characters not counting the point.
  static String fromDoublePadded(double value, std::int16_t width, std::int16_t decimals,
                                 std::uint8_t pad);
  // Decimal text of a value shown in a display field 3, 4 or 5 characters wide: the value is
  // clamped to what the field shows and decimals are dropped as the value grows, so 123.45 in a
  // field of 3 reads "123" and 12.5 with 2 decimals reads "12.5". Other widths format as
  // fromDouble.
  static String fromNumberFitting(double value, std::int16_t width, std::int16_t decimals);

  // Puts copies of `fill` in front until the length is `width`, or cuts the string to its first
  // `width` characters when it is longer. A width below 0 counts as 0.
  bool padLeft(std::int16_t width, TextCell fill);

  friend String operator+(const String& a, const String& b);
  bool append(const String& other);
  // Decimal text of the value, without separators.
  bool append(std::int32_t value);

  std::int16_t length() const { return length_; }
  std::int16_t capacity() const { return capacity_; }
  bool isEmpty() const { return length_ == 0; }
  // The character at `index`; the character {0, 0} for an index outside the string.
  TextCell at(std::int16_t index) const;
  std::span<const TextCell> cells() const {
    return {buffer_.data(), static_cast<std::size_t>(length_)};
  }

  // Same length and the very same characters.
  friend bool operator==(const String& a, const String& b);
  // Natural order, -1, 0 or 1: characters by collation weight, runs of digits by their value
  // ("WP2" before "WP10"); "Abc" equals "aBC".
  int compare(const String& other) const;
  // The first `n` characters by collation weight only (digits as characters), -1, 0 or 1.
  int compareFirst(const String& other, std::int16_t n) const;

  // Index of the first `cell`, or -1.
  std::int16_t find(TextCell cell) const;
  // Index of the first occurrence of `needle` at or after `from` (exact characters), or -1.
  // An empty needle is never found.
  std::int16_t find(const String& needle, std::int16_t from = 0) const;
  // Removes the characters `first` to `last` inclusive, clamped to the string.
  void erase(std::int16_t first, std::int16_t last);
  // Inserts `other` before the character at `index` (clamped to 0 .. length).
  bool insert(std::int16_t index, const String& other);
  // Moves the text to a buffer of exactly `capacity` cells, cutting it if it does not fit.
  // Capacity 0 frees the buffer.
  bool reserve(std::int16_t capacity);

  // The 8-bit markup form with a terminating 0 byte; a null array when the heap is exhausted.
  // Any text of sets 0 and 1 comes back unchanged through String(const char*, int) given all the
  // bytes before the terminator (a text of no code-0 cells also through String(const char*)):
  // a "|" of the text that would read as the start of a switch ("|", digit, "|") is kept a
  // character by a switch to the set in force written after it. Sets 2 to 9 are written with
  // their digit and higher sets as "|0|", and both read back as set 0.
  SharedArray<char> toMarkup() const;

  // The number at the start of the text. At most the first 14 characters are looked at: spaces
  // and a sign before the digits, then digits; "," between digits is ignored. Anything else ends
  // the number. A number beyond the i32 range gives the nearest end of the range.
  std::int32_t toInt() const;
  // As toInt, with one decimal point allowed.
  double toDouble() const;

 private:
  // A buffer of `capacity` cells; null for capacity 0 or when the heap is exhausted.
  static SharedArray<TextCell> newBuffer(int capacity);
  // A Latin-1 string of `count` characters with room for `capacity`.
  static String fromLatin(const char* text, int count, int capacity);
  void readMarkup(const char* markup, int byteCount);
  TextCell* cellData() const { return buffer_.data(); }

  SharedArray<TextCell> buffer_;
  std::int16_t length_ = 0;
  std::int16_t capacity_ = 0;
};

}  // namespace r50

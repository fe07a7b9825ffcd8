#include "foundation/String.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "foundation/Collation.h"

namespace r50 {
namespace {

// Number text built from the right and then moved to the front of `text`.
struct NumberText {
  // Longest text: a sign, 19 digits and a point (decimals), or a sign and 10 digits with 3 commas
  // (an i32).
  static constexpr int kRoom = 24;
  char text[kRoom];
  int count = 0;

  // Takes the characters from text[from] to the end of the room.
  void moveToFront(int from) {
    count = kRoom - from;
    std::memmove(text, text + from, static_cast<std::size_t>(count));
  }
};

NumberText integerText(std::int32_t value, bool separators) {
  NumberText out;
  int at = NumberText::kRoom;
  const bool negative = value < 0;
  // The magnitude in unsigned arithmetic, so that the most negative value does not overflow.
  std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  int digits = 0;
  do {
    if (separators && digits > 0 && digits % 3 == 0) out.text[--at] = ',';
    out.text[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    ++digits;
  } while (magnitude != 0);
  if (negative) out.text[--at] = '-';
  out.moveToFront(at);
  return out;
}

int clampedDecimals(std::int16_t decimals) {
  return std::clamp<int>(decimals, 0, String::kMaxDecimals);
}

// The display's decimal form: the value times 10 `decimals` times, rounded half away from zero,
// written as sign, integer digits, point and decimals. The sign follows the scaled value, so a
// small negative value shows as "-0.0".
NumberText decimalText(double value, int decimals) {
  double scaled = value;
  for (int i = 0; i < decimals; ++i) scaled *= 10;

  bool negative = false;
  double rounded = 0;
  if (std::isnan(scaled)) {
    rounded = 0;
  } else if (scaled < 0) {
    negative = true;
    rounded = 0.5 - scaled;
  } else {
    rounded = scaled + 0.5;
  }

  // The field holds 13 integer digits (14 without decimals), as its capacity of 15 + decimals
  // allows; the digits are counted in 64 bits, so 19 digits at most. Larger values, infinities
  // among them, show as all nines rather than overflowing the conversion.
  const int digitsAllowed = std::min(19, (decimals > 0 ? 13 : 14) + decimals);
  std::uint64_t limit = 1;
  for (int i = 0; i < digitsAllowed; ++i) limit *= 10;
  limit -= 1;
  const std::uint64_t units =
      rounded >= static_cast<double>(limit) ? limit : static_cast<std::uint64_t>(rounded);

  NumberText out;
  int at = NumberText::kRoom;
  std::uint64_t rest = units;
  for (int i = 0; i < decimals; ++i) {
    out.text[--at] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  if (decimals > 0) out.text[--at] = '.';
  do {
    out.text[--at] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (negative) out.text[--at] = '-';
  out.moveToFront(at);
  return out;
}

void copyCells(TextCell* to, const TextCell* from, int count) {
  if (count > 0) std::memmove(to, from, static_cast<std::size_t>(count) * sizeof(TextCell));
}

int signOf(int difference) {
  return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

// The end of the run of digits starting at `at` (at itself when there is no digit there).
int digitRunEnd(const TextCell* cells, int at, int length) {
  while (at < length && cells[at].isDigit()) ++at;
  return at;
}

// The first significant digit of a run; a run of zeros keeps its last zero.
int skipLeadingZeros(const TextCell* cells, int at, int end) {
  while (at < end - 1 && cells[at].code == '0') ++at;
  return at;
}

// The characters toInt and toDouble look at: at most the first 14. Spaces and signs may come only
// before the first digit, commas are skipped, a decimal point is taken once when allowed; any
// other character ends the scan.
struct ScannedNumber {
  static constexpr int kMaxScanned = 14;
  char text[kMaxScanned + 1];
  int count = 0;
};

ScannedNumber scanNumber(std::span<const TextCell> cells, bool allowPoint) {
  ScannedNumber out;
  bool seenDigit = false;
  bool seenPoint = false;
  const int limit = std::min<int>(ScannedNumber::kMaxScanned, static_cast<int>(cells.size()));
  for (int i = 0; i < limit; ++i) {
    const TextCell cell = cells[static_cast<std::size_t>(i)];
    if (cell.set != 0) break;
    const char c = static_cast<char>(cell.code);
    if (c == ',') continue;
    const bool point = c == '.' && allowPoint && !seenPoint;
    const bool lead = !seenDigit && (c == '-' || c == '+' || c == ' ');
    if (!cell.isDigit() && !point && !lead) break;
    seenDigit = seenDigit || cell.isDigit();
    seenPoint = seenPoint || point;
    out.text[out.count++] = c;
  }
  out.text[out.count] = 0;
  return out;
}

// Reads the scanned characters as a number: spaces, an optional sign, digits, and (when the scan
// took one) a point and more digits. `digits` gets every digit in order, `fractionDigits` how many
// of them follow the point.
struct ParsedNumber {
  bool negative = false;
  std::uint64_t digits = 0;
  int fractionDigits = 0;
};

ParsedNumber parseScanned(const ScannedNumber& scanned) {
  ParsedNumber out;
  const char* c = scanned.text;
  while (*c == ' ') ++c;
  if (*c == '-' || *c == '+') out.negative = *c++ == '-';
  bool inFraction = false;
  for (;; ++c) {
    if (*c >= '0' && *c <= '9') {
      // At most 14 digits: no overflow in 64 bits.
      out.digits = out.digits * 10 + static_cast<std::uint64_t>(*c - '0');
      if (inFraction) ++out.fractionDigits;
    } else if (*c == '.' && !inFraction) {
      inFraction = true;
    } else {
      break;
    }
  }
  return out;
}

}  // namespace

// --- building ---------------------------------------------------------------------------------

SharedArray<TextCell> String::newBuffer(int capacity) {
  if (capacity <= 0) return {};
  return SharedArray<TextCell>::make(static_cast<std::size_t>(capacity));
}

String String::fromLatin(const char* text, int count, int capacity) {
  String s;
  s.buffer_ = newBuffer(capacity);
  if (s.buffer_.isNull()) return s;
  for (int i = 0; i < count; ++i) s.cellData()[i] = TextCell::latin(static_cast<std::uint8_t>(text[i]));
  s.length_ = static_cast<std::int16_t>(count);
  s.capacity_ = static_cast<std::int16_t>(capacity);
  return s;
}

String::String(TextCell cell) : buffer_(newBuffer(1)) {
  if (buffer_.isNull()) return;
  cellData()[0] = cell;
  length_ = 1;
  capacity_ = 1;
}

String::String(const char* markup) {
  if (markup == nullptr) return;
  // A string holds at most kMaxLength characters, so no more bytes than that are read.
  int count = 0;
  while (count < kMaxLength && markup[count] != 0) ++count;
  readMarkup(markup, count);
}

String::String(const char* markup, int byteCount) {
  if (markup == nullptr) return;
  readMarkup(markup, std::clamp<int>(byteCount, 0, kMaxLength));
  // Fixed-size fields end in zero bytes that are not part of the text.
  while (length_ > 0 && cellData()[length_ - 1].code == 0) --length_;
}

void String::readMarkup(const char* markup, int byteCount) {
  buffer_ = newBuffer(byteCount);
  if (buffer_.isNull()) return;
  capacity_ = static_cast<std::int16_t>(byteCount);
  TextCell* out = cellData();
  int count = 0;
  std::uint8_t set = 0;
  for (int i = 0; i < byteCount; ++i) {
    const char c = markup[i];
    // "|d|" switches the glyph set: "|1|" to set 1, any other digit to set 0. Only a "|" with
    // room for the whole marker before the end of the input starts one.
    if (c == '|' && i + 2 < byteCount && markup[i + 1] >= '0' && markup[i + 1] <= '9' &&
        markup[i + 2] == '|') {
      set = markup[i + 1] == '1' ? 1 : 0;
      i += 2;
      continue;
    }
    out[count++] = TextCell{set, static_cast<std::uint8_t>(c)};
  }
  length_ = static_cast<std::int16_t>(count);
}

String::String(const String& source, std::int16_t first, std::int16_t last) {
  const int from = std::max<int>(first, 0);
  const int to = std::min<int>(last, source.length_ - 1);
  if (to < from) return;
  const int count = to - from + 1;
  buffer_ = newBuffer(count);
  if (buffer_.isNull()) return;
  copyCells(cellData(), source.cellData() + from, count);
  length_ = static_cast<std::int16_t>(count);
  capacity_ = static_cast<std::int16_t>(count);
}

String::String(const String& other) : buffer_(newBuffer(other.length_)) {
  if (buffer_.isNull()) return;
  copyCells(cellData(), other.cellData(), other.length_);
  length_ = other.length_;
  capacity_ = other.length_;
}

String::String(String&& other) noexcept
    : buffer_(std::move(other.buffer_)),
      length_(std::exchange(other.length_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

String& String::operator=(const String& other) {
  if (this == &other) return *this;
  if (other.length_ == 0) {
    buffer_.reset();
    length_ = 0;
    capacity_ = 0;
    return *this;
  }
  if (capacity_ >= other.length_) {
    copyCells(cellData(), other.cellData(), other.length_);
    length_ = other.length_;
    return *this;
  }
  SharedArray<TextCell> buffer = newBuffer(other.length_);
  if (buffer.isNull()) return *this;
  copyCells(buffer.data(), other.cellData(), other.length_);
  buffer_ = std::move(buffer);
  length_ = other.length_;
  capacity_ = other.length_;
  return *this;
}

String& String::operator=(String&& other) noexcept {
  if (this == &other) return *this;
  buffer_ = std::move(other.buffer_);
  other.buffer_.reset();
  length_ = std::exchange(other.length_, 0);
  capacity_ = std::exchange(other.capacity_, 0);
  return *this;
}

String String::fromCharacter(std::uint16_t value) {
  return String(TextCell::fromValue(value));
}

String String::fromCode(std::uint8_t code) {
  return String(TextCell::latin(code));
}

// --- numbers ----------------------------------------------------------------------------------

String String::fromInt16(std::int16_t value, bool separators) {
  const NumberText t = integerText(value, separators);
  return fromLatin(t.text, t.count, 7);  // "-32,768"
}

String String::fromInt32(std::int32_t value, bool separators) {
  const NumberText t = integerText(value, separators);
  return fromLatin(t.text, t.count, 14);  // "-2,147,483,648"
}

String String::fromFloat(float value, std::int16_t decimals) {
  return fromDouble(static_cast<double>(value), decimals);
}

String String::fromDouble(double value, std::int16_t decimals) {
  const int d = clampedDecimals(decimals);
  const NumberText t = decimalText(value, d);
  return fromLatin(t.text, t.count, 15 + d);
}

String String::fromIntPadded(std::int32_t value, std::int16_t width, std::uint8_t pad) {
  const NumberText t = integerText(value, false);
  String s = fromLatin(t.text, t.count, std::max<int>(14, width));
  // A number never formats empty: an empty string here means the heap is exhausted.
  if (s.isEmpty()) return s;
  s.padLeft(width, TextCell::latin(pad));
  return s;
}

String String::fromDoublePadded(double value, std::int16_t width, std::int16_t decimals,
                                std::uint8_t pad) {
  const int d = clampedDecimals(decimals);
  const NumberText t = decimalText(value, d);
  // The point takes a character of its own that the width does not count.
  const int target = std::min<int>(kMaxLength, d > 0 ? width + 1 : static_cast<int>(width));
  String s = fromLatin(t.text, t.count, std::max(15 + d, target));
  if (s.isEmpty()) return s;
  s.padLeft(static_cast<std::int16_t>(target), TextCell::latin(pad));
  return s;
}

String String::fromNumberFitting(double value, std::int16_t width, std::int16_t decimals) {
  // Per field width: the range shown, the value beyond which no decimals fit, and the value beyond
  // which only one fits. A value equal to a limit keeps its decimals.
  struct Field {
    double lowest, highest;
    double noDecimalsAbove, noDecimalsBelow;
    double oneDecimalAbove, oneDecimalBelow;
  };
  static constexpr Field kFields[] = {
      {-99, 999, 99.9, -9.9, 9.99, -0.99},
      {-999, 9999, 999.9, -99.9, 99.99, -9.99},
      {-9999, 99999, 9999.9, -999.9, 999.99, -99.99},
  };
  if (width >= 3 && width <= 5) {
    const Field& f = kFields[width - 3];
    if (value < f.lowest) value = f.lowest;
    if (value > f.highest) value = f.highest;
    if (decimals >= 1 && (value > f.noDecimalsAbove || value < f.noDecimalsBelow)) {
      decimals = 0;
    } else if (decimals >= 2 && (value > f.oneDecimalAbove || value < f.oneDecimalBelow)) {
      decimals = 1;
    }
  }
  return fromDouble(value, decimals);
}

bool String::padLeft(std::int16_t width, TextCell fill) {
  const int target = std::max<int>(width, 0);
  if (length_ >= target) {
    length_ = static_cast<std::int16_t>(target);
    return true;
  }
  const int missing = target - length_;
  if (capacity_ >= target) {
    copyCells(cellData() + missing, cellData(), length_);
  } else {
    SharedArray<TextCell> buffer = newBuffer(target);
    if (buffer.isNull()) return false;
    copyCells(buffer.data() + missing, cellData(), length_);
    buffer_ = std::move(buffer);
    capacity_ = static_cast<std::int16_t>(target);
  }
  std::fill_n(cellData(), missing, fill);
  length_ = static_cast<std::int16_t>(target);
  return true;
}

// --- joining and editing ----------------------------------------------------------------------

String operator+(const String& a, const String& b) {
  const int total = a.length_ + b.length_;
  String s;
  if (total > String::kMaxLength) return s;
  s.buffer_ = String::newBuffer(total);
  if (s.buffer_.isNull()) return s;
  copyCells(s.cellData(), a.cellData(), a.length_);
  copyCells(s.cellData() + a.length_, b.cellData(), b.length_);
  s.length_ = static_cast<std::int16_t>(total);
  s.capacity_ = static_cast<std::int16_t>(total);
  return s;
}

bool String::append(const String& other) {
  // `other` may be this string itself: its length is read before anything changes.
  const int added = other.length_;
  if (added == 0) return true;
  const int total = length_ + added;
  if (total > kMaxLength) return false;
  if (capacity_ >= total) {
    copyCells(cellData() + length_, other.cellData(), added);
  } else {
    SharedArray<TextCell> buffer = newBuffer(total);
    if (buffer.isNull()) return false;
    copyCells(buffer.data(), cellData(), length_);
    copyCells(buffer.data() + length_, other.cellData(), added);
    buffer_ = std::move(buffer);
    capacity_ = static_cast<std::int16_t>(total);
  }
  length_ = static_cast<std::int16_t>(total);
  return true;
}

bool String::append(std::int32_t value) {
  const String number = fromInt32(value);
  if (number.isEmpty()) return false;
  return append(number);
}

bool String::insert(std::int16_t index, const String& other) {
  const int added = other.length_;
  if (added == 0) return true;
  const int at = std::clamp<int>(index, 0, length_);
  const int total = length_ + added;
  if (total > kMaxLength) return false;
  if (capacity_ >= total) {
    // `other` may be this string: the tail moves to at + added, which is at or past the old
    // length, so the old text is still whole when it is copied into the gap.
    copyCells(cellData() + at + added, cellData() + at, length_ - at);
    copyCells(cellData() + at, other.cellData(), added);
  } else {
    SharedArray<TextCell> buffer = newBuffer(total);
    if (buffer.isNull()) return false;
    copyCells(buffer.data(), cellData(), at);
    copyCells(buffer.data() + at, other.cellData(), added);
    copyCells(buffer.data() + at + added, cellData() + at, length_ - at);
    buffer_ = std::move(buffer);
    capacity_ = static_cast<std::int16_t>(total);
  }
  length_ = static_cast<std::int16_t>(total);
  return true;
}

void String::erase(std::int16_t first, std::int16_t last) {
  const int from = std::max<int>(first, 0);
  const int to = std::min<int>(last, length_ - 1);
  if (to < from) return;
  copyCells(cellData() + from, cellData() + to + 1, length_ - to - 1);
  length_ = static_cast<std::int16_t>(length_ - (to - from + 1));
}

bool String::reserve(std::int16_t capacity) {
  const int target = std::max<int>(capacity, 0);
  SharedArray<TextCell> buffer = newBuffer(target);
  if (target > 0 && buffer.isNull()) return false;
  const int kept = std::min<int>(length_, target);
  copyCells(buffer.data(), cellData(), kept);
  buffer_ = std::move(buffer);
  length_ = static_cast<std::int16_t>(kept);
  capacity_ = static_cast<std::int16_t>(target);
  return true;
}

// --- reading ----------------------------------------------------------------------------------

TextCell String::at(std::int16_t index) const {
  if (index < 0 || index >= length_) return TextCell{};
  return cellData()[index];
}

bool operator==(const String& a, const String& b) {
  if (a.length_ != b.length_) return false;
  return std::equal(a.cellData(), a.cellData() + a.length_, b.cellData());
}

int String::compare(const String& other) const {
  const TextCell* a = cellData();
  const TextCell* b = other.cellData();
  const int aLength = length_;
  const int bLength = other.length_;
  int i = 0;
  int j = 0;
  while (i < aLength && j < bLength) {
    if (!a[i].isDigit() && !b[j].isDigit()) {
      const int difference = collationWeight(a[i]) - collationWeight(b[j]);
      if (difference != 0) return signOf(difference);
      ++i;
      ++j;
      continue;
    }
    // Digit runs compare by value: without leading zeros, the longer run is the larger number.
    // A side without a digit here has an empty run, so any number sorts after any other
    // character.
    const int aEnd = digitRunEnd(a, i, aLength);
    const int bEnd = digitRunEnd(b, j, bLength);
    const int aStart = skipLeadingZeros(a, i, aEnd);
    const int bStart = skipLeadingZeros(b, j, bEnd);
    const int digits = aEnd - aStart;
    if (digits != bEnd - bStart) return digits < bEnd - bStart ? -1 : 1;
    for (int k = 0; k < digits; ++k) {
      const int difference = collationWeight(a[aStart + k]) - collationWeight(b[bStart + k]);
      if (difference != 0) return signOf(difference);
    }
    i = aEnd;
    j = bEnd;
  }
  if (i < aLength) return 1;
  if (j < bLength) return -1;
  return 0;
}

int String::compareFirst(const String& other, std::int16_t n) const {
  for (int k = 0; k < n; ++k) {
    const bool inA = k < length_;
    const bool inB = k < other.length_;
    if (!inA || !inB) return signOf(static_cast<int>(inA) - static_cast<int>(inB));
    const int difference = collationWeight(cellData()[k]) - collationWeight(other.cellData()[k]);
    if (difference != 0) return signOf(difference);
  }
  return 0;
}

std::int16_t String::find(TextCell cell) const {
  for (int i = 0; i < length_; ++i) {
    if (cellData()[i] == cell) return static_cast<std::int16_t>(i);
  }
  return -1;
}

std::int16_t String::find(const String& needle, std::int16_t from) const {
  const int size = needle.length_;
  if (size == 0) return -1;
  for (int i = std::max<int>(from, 0); i + size <= length_; ++i) {
    if (std::equal(needle.cellData(), needle.cellData() + size, cellData() + i)) {
      return static_cast<std::int16_t>(i);
    }
  }
  return -1;
}

SharedArray<char> String::toMarkup() const {
  // Sets 0 to 9 are named by their digit; a higher set has no digit and is written as set 0,
  // which is how it reads back anyway.
  auto digitOf = [](std::uint8_t set) { return static_cast<char>('0' + (set <= 9 ? set : 0)); };
  auto isDigit = [](std::uint8_t code) { return code >= '0' && code <= '9'; };
  const std::span<const TextCell> text = cells();
  // A "|" of the text followed by a digit and then by another "|" (of the text, or the start of
  // a switch) would read back as a switch of its own. A switch to the set already in force is
  // written between the bar and the digit: it changes nothing and keeps the bar a character.
  auto needsBreak = [&](std::size_t index) {
    if (text[index].code != '|' || index + 2 >= text.size()) return false;
    const TextCell digit = text[index + 1];
    if (digit.set != text[index].set || !isDigit(digit.code)) return false;
    const TextCell after = text[index + 2];
    return after.set != digit.set || after.code == '|';
  };

  std::size_t bytes = 1;
  std::uint8_t set = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i].set != set) {
      bytes += 3;
      set = text[i].set;
    }
    ++bytes;
    if (needsBreak(i)) bytes += 3;
  }
  SharedArray<char> out = SharedArray<char>::make(bytes);
  if (out.isNull()) return out;
  char* c = out.data();
  set = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i].set != set) {
      *c++ = '|';
      *c++ = digitOf(text[i].set);
      *c++ = '|';
      set = text[i].set;
    }
    *c++ = static_cast<char>(text[i].code);
    if (needsBreak(i)) {
      *c++ = '|';
      *c++ = digitOf(set);
      *c++ = '|';
    }
  }
  *c = 0;
  return out;
}

std::int32_t String::toInt() const {
  const ParsedNumber n = parseScanned(scanNumber(cells(), false));
  // 14 characters can spell a number beyond the i32 range: it stops at the range's end.
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  if (n.negative) {
    if (n.digits > kMax + 1) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(0 - static_cast<std::int64_t>(n.digits));
  }
  if (n.digits > kMax) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(n.digits);
}

double String::toDouble() const {
  const ParsedNumber n = parseScanned(scanNumber(cells(), true));
  // Both the digits (at most 14) and the power of ten are exact doubles, so one division rounds
  // the result correctly.
  double scale = 1;
  for (int i = 0; i < n.fractionDigits; ++i) scale *= 10;
  const double value = static_cast<double>(n.digits) / scale;
  return n.negative ? -value : value;
}

}  // namespace r50

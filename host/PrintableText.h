#pragma once

#include <string>
#include <string_view>

namespace r50::host {

// Text from outside the program (an argument, a file name) made safe to put in a message for
// the terminal. Printable ASCII and well-formed UTF-8 stay as they are, so file names in any
// language read normally; control characters (C0, DEL and C1, which a terminal may take as
// commands) and bytes that are not well-formed UTF-8 are shown as \xNN, one escape per byte.
inline std::string printableText(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  auto escape = [&](unsigned char byte) {
    ((shown += "\\x") += kHex[byte >> 4]) += kHex[byte & 0xF];
  };
  auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };

  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = byteAt(i);
    if (lead < 0x80) {
      if (lead >= 0x20 && lead != 0x7F) {
        shown += static_cast<char>(lead);
      } else {
        escape(lead);
      }
      ++i;
      continue;
    }
    // The length of the sequence this byte starts and the range its second byte must lie in;
    // the narrower ranges refuse overlong forms, surrogates and code points past U+10FFFF.
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    bool wellFormed = length != 0 && i + length <= text.size() && byteAt(i + 1) >= low &&
                      byteAt(i + 1) <= high;
    for (std::size_t k = 2; wellFormed && k < length; ++k) {
      wellFormed = byteAt(i + k) >= 0x80 && byteAt(i + k) <= 0xBF;
    }
    if (!wellFormed) {
      // Only the offending byte is escaped; what follows is looked at afresh.
      escape(lead);
      ++i;
      continue;
    }
    // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F.
    const bool control = lead == 0xC2 && byteAt(i + 1) <= 0x9F;
    for (std::size_t k = 0; k < length; ++k) {
      if (control) {
        escape(byteAt(i + k));
      } else {
        shown += text[i + k];
      }
    }
    i += length;
  }
  return shown;
}

// A piece of outside text quoted for a message, 'like this', shown as printableText shows it.
// A longer text than `maxBytes` is cut at the start of a character and followed by "...".
inline std::string quotedText(std::string_view text, std::size_t maxBytes = std::string_view::npos) {
  if (text.size() <= maxBytes) return "'" + printableText(text) + "'";
  std::size_t cut = maxBytes;
  // Back to the start of the character the cut falls in (a UTF-8 sequence has at most 4 bytes).
  for (int k = 0; k < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++k) --cut;
  return "'" + printableText(text.substr(0, cut)) + "...'";
}

}  // namespace r50::host

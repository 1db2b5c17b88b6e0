// The one UTF-8 decoder: what terminals type, browsers name and the code page's table holds.
#pragma once

#include <cstddef>
#include <string_view>

namespace console {

struct Utf8Character {
  enum Kind { complete, broken, truncated } kind;
  // The character's bytes when complete; when broken, the bytes to drop (the first byte
  // that cannot continue it is not among them, so it is decoded afresh); when truncated,
  // all the bytes there are.
  std::size_t length;
  char32_t codePoint;  // when complete
};

// Reads one character from the front of `bytes` (not empty). Strict: overlong forms,
// surrogates and values beyond U+10FFFF are broken.
constexpr Utf8Character readUtf8(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {Utf8Character::complete, 1, lead};
  std::size_t length = 0;
  char32_t value = 0;
  unsigned char secondLow = 0x80, secondHigh = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F;
    if (lead == 0xE0) secondLow = 0xA0;   // overlong
    if (lead == 0xED) secondHigh = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07;
    if (lead == 0xF0) secondLow = 0x90;   // overlong
    if (lead == 0xF4) secondHigh = 0x8F;  // beyond U+10FFFF
  } else {
    return {Utf8Character::broken, 1, 0};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return {Utf8Character::truncated, bytes.size(), 0};
    const auto next = static_cast<unsigned char>(bytes[i]);
    const unsigned char low = i == 1 ? secondLow : 0x80;
    const unsigned char high = i == 1 ? secondHigh : 0xBF;
    if (next < low || next > high) return {Utf8Character::broken, i, 0};
    value = (value << 6) | (next & 0x3F);
  }
  return {Utf8Character::complete, length, value};
}

// The code point when `text` is exactly one well-formed character, else `otherwise`.
constexpr char32_t singleCodePoint(std::string_view text, char32_t otherwise) {
  if (text.empty()) return otherwise;
  const Utf8Character character = readUtf8(text);
  return character.kind == Utf8Character::complete && character.length == text.size()
             ? character.codePoint
             : otherwise;
}

}  // namespace console

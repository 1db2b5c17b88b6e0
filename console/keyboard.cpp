/*
 * Builds the key strings for extended keys. heldKey and altChord only choose a scan code;
 * extendedKey turns it into the two-byte string.
 */
#include "console/keyboard.h"

#include <cstddef>
#include <string_view>

namespace console {

std::string extendedKey(unsigned char scanCode) {
  // Built by count, because a string made from the literal "\0" would end at the zero byte and be
  // empty.
  std::string key(1, '\0');
  key += static_cast<char>(scanCode);
  return key;
}

std::string heldKey(const PcKey& key, int held) {
  if (held & modifier::alt) return extendedKey(key.alt);
  if (held & modifier::ctrl) return extendedKey(key.ctrl);
  if (held & modifier::shift) return extendedKey(key.shift);
  return extendedKey(key.plain);
}

std::string altChord(unsigned char c) {
  static constexpr std::string_view letterRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static constexpr unsigned char rowStarts[] = {16, 30, 44};
  if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
  for (std::size_t row = 0; row < 3; ++row) {
    // The code is the row's start plus the column: 's' becomes 'S', row 1, column 1, so 30 + 1 =
    // 31.
    const std::size_t column = letterRows[row].find(static_cast<char>(c));
    if (column != std::string_view::npos) {
      return extendedKey(static_cast<unsigned char>(rowStarts[row] + column));
    }
  }
  // '1' to '9' give 120 to 128, and '0' follows them as 129.
  if (c >= '1' && c <= '9') return extendedKey(static_cast<unsigned char>(120 + (c - '1')));
  switch (c) {
    case '0':
      return extendedKey(129);
    case '-':
      return extendedKey(130);
    case '=':
      return extendedKey(131);
    case 8:
    case 127:
      return extendedKey(14);
    case '\r':
    case '\n':
      return extendedKey(28);
    default:
      return {};
  }
}

}  // namespace console

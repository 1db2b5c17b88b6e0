/*
 * Decodes the text one character at a time, turning malformed bytes and control or direction
 * characters into ASCII escapes and copying the rest byte for byte.
 */
#include "shell/visible_text.h"

#include <cstdio>

#include "console/utf8.h"

namespace shell {
namespace {

// C0 controls and DEL are missing here because Visible handles them before it asks.
bool Invisible(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

void Byte(std::string& shown, unsigned char byte) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\x%02x", byte);
  shown += escape;
}

}  // namespace

std::string Visible(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const console::Utf8Character c = console::readUtf8(text);
    if (c.kind != console::Utf8Character::complete) {
      // Without a valid code point, each byte gets its own escape.
      for (std::size_t i = 0; i < c.length; ++i) Byte(shown, static_cast<unsigned char>(text[i]));
    } else if (c.codePoint == 0x1B) {
      shown += "\\e";
    } else if (c.codePoint < 0x20 || c.codePoint == 0x7F) {
      // Below 0x80 the cast loses nothing: a newline becomes \x0a.
      Byte(shown, static_cast<unsigned char>(c.codePoint));
    } else if (Invisible(c.codePoint)) {
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\u{%04X}", static_cast<unsigned>(c.codePoint));
      shown += escape;
    } else {
      shown.append(text.substr(0, c.length));
    }
    text.remove_prefix(c.length);
  }
  return shown;
}

}  // namespace shell

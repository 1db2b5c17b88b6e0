// Bytes as a C string literal would spell them, for failure messages and reports: printable
// ASCII as it is, every other byte and the backslash as \xNN.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tests {

inline std::string Escaped(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      text += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      text += hex;
    }
  }
  return text;
}

}  // namespace tests

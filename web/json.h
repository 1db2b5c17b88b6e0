// Texts for the page as JSON strings: the program hands the page its readings and
// reports this way.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace console {

// `text` as a JSON string, quoted; control characters as \u escapes.
inline void appendJson(std::string& json, std::string_view text) {
  json += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      json += escape;
    } else {
      json += c;
    }
  }
  json += '"';
}

inline std::string jsonString(std::string_view text) {
  std::string json;
  appendJson(json, text);
  return json;
}

}  // namespace console

#include "vocabulary/language_names.h"

#include <array>
#include <cctype>

namespace vocabulary {
namespace {

struct Language {
  std::string_view tag;
  // In lower case: the name in its own tongue, then in Dutch, English and German.
  std::array<std::string_view, 4> names;
};

// clang-format off
constexpr std::array<Language, 12> Languages{{
    {"de", {"deutsch", "duits", "german", "deutsch"}},
    {"nl", {"nederlands", "nederlands", "dutch", "niederl\xC3\xA4ndisch"}},
    {"en", {"english", "engels", "english", "englisch"}},
    {"fr", {"fran\xC3\xA7" "ais", "frans", "french", "franz\xC3\xB6sisch"}},
    {"es", {"espa\xC3\xB1ol", "spaans", "spanish", "spanisch"}},
    {"it", {"italiano", "italiaans", "italian", "italienisch"}},
    {"pt", {"portugu\xC3\xAAs", "portugees", "portuguese", "portugiesisch"}},
    {"sv", {"svenska", "zweeds", "swedish", "schwedisch"}},
    {"da", {"dansk", "deens", "danish", "d\xC3\xA4nisch"}},
    {"pl", {"polski", "pools", "polish", "polnisch"}},
    {"la", {"latina", "latijn", "latin", "latein"}},
    {"fy", {"frysk", "fries", "frisian", "friesisch"}},
}};
// clang-format on

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // The capitals of the names above that are not ASCII.
  for (const auto& [capital, small] : std::array<std::pair<std::string_view, std::string_view>, 3>{
           {{"\xC3\x84", "\xC3\xA4"}, {"\xC3\x96", "\xC3\xB6"}, {"\xC3\x87", "\xC3\xA7"}}}) {
    for (std::size_t at = lower.find(capital); at != std::string::npos; at = lower.find(capital)) {
      lower.replace(at, capital.size(), small);
    }
  }
  return lower;
}

// A tag as BCP 47 writes one: a language of two or three letters, then subtags of letters
// and digits after "-" (or "_", as locales write them).
bool IsTag(std::string_view text) {
  std::size_t letters = 0;
  while (letters < text.size() && std::isalpha(static_cast<unsigned char>(text[letters]))) {
    ++letters;
  }
  if (letters < 2 || letters > 3) return false;
  for (std::size_t i = letters; i < text.size(); ++i) {
    const char c = text[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  }
  return letters == text.size() || text[letters] == '-' || text[letters] == '_';
}

}  // namespace

std::string LanguageTag(std::string_view name) {
  while (name.starts_with(' ')) name.remove_prefix(1);
  while (name.ends_with(' ')) name.remove_suffix(1);
  const std::string lower = Lower(name);
  for (const Language& language : Languages) {
    for (std::string_view known : language.names) {
      if (lower == known) return std::string(language.tag);
    }
  }
  if (!IsTag(name)) return "";
  // "de_DE" as "de-DE", the language in small letters, as BCP 47 writes it.
  std::string tag(name);
  for (std::size_t i = 0; i < tag.size(); ++i) {
    if (tag[i] == '_') tag[i] = '-';
    if (tag.find('-') == std::string::npos || i < tag.find('-')) {
      tag[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(tag[i])));
    }
  }
  return tag;
}

}  // namespace vocabulary

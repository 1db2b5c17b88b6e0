/*
 * Reads the settings lines at the top of a flash-card export and turns fields that hold HTML into
 * plain UTF-8. ReadExportHeaders comes first, as it gives the separator that ColumnNames needs to
 * split the stored names; both hand back views, so the caller's text must outlive them.
 * LooksLikeHtml and TextOfHtml share Reference, and so agree on which character references count.
 * Nothing is kept between calls, and malformed HTML is no error: what cannot be read as markup
 * stays in the text.
 */
#include "vocabulary/flash_card_export.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>

#include "vocabulary/letters.h"

namespace vocabulary {
namespace {

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Tries the names first, in any case, then takes a value of one byte as the separator itself:
// "Tab" gives a tab and "~" gives "~". A single character outside ASCII gives nothing, since it
// takes several bytes.
std::optional<char> SeparatorNamed(std::string_view value) {
  struct Name {
    std::string_view name;
    char separator;
  };
  static constexpr std::array<Name, 6> Names{{{"tab", '\t'},
                                              {"comma", ','},
                                              {"semicolon", ';'},
                                              {"pipe", '|'},
                                              {"space", ' '},
                                              {"colon", ':'}}};
  for (const Name& name : Names) {
    if (SameLetters(value, name.name)) return name.separator;
  }
  if (value.size() == 1 && value[0] != '"' && value[0] != '#') return value[0];
  return std::nullopt;
}

struct Entity {
  std::string_view name;
  char32_t character;
};

// The named references a flash-card field commonly holds.
// clang-format off
constexpr std::array<Entity, 44> Entities{{
    {"nbsp", U' '}, {"amp", U'&'}, {"lt", U'<'}, {"gt", U'>'}, {"quot", U'"'}, {"apos", U'\''},
    {"auml", U'ä'}, {"ouml", U'ö'}, {"uuml", U'ü'}, {"Auml", U'Ä'}, {"Ouml", U'Ö'},
    {"Uuml", U'Ü'}, {"szlig", U'ß'}, {"eacute", U'é'}, {"Eacute", U'É'}, {"egrave", U'è'},
    {"ecirc", U'ê'}, {"euml", U'ë'}, {"iuml", U'ï'}, {"icirc", U'î'}, {"igrave", U'ì'},
    {"iacute", U'í'}, {"agrave", U'à'}, {"aacute", U'á'}, {"acirc", U'â'}, {"aring", U'å'},
    {"ccedil", U'ç'}, {"ntilde", U'ñ'}, {"oacute", U'ó'}, {"ocirc", U'ô'}, {"ograve", U'ò'},
    {"uacute", U'ú'}, {"ucirc", U'û'}, {"ugrave", U'ù'}, {"ndash", 0x2013}, {"mdash", 0x2014},
    {"hellip", 0x2026}, {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"ldquo", 0x201C},
    {"rdquo", 0x201D}, {"laquo", U'«'}, {"raquo", U'»'}, {"shy", 0xAD},
}};
// clang-format on

// The tags that end a line or a block: the text on either side is two words.
constexpr std::array<std::string_view, 16> Breaking{"br", "div", "p",  "li",        "ul", "ol",
                                                    "tr", "td",  "th", "table",     "hr", "h1",
                                                    "h2", "h3",  "h4", "blockquote"};

bool IsNameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// The character of a reference that starts at `text[0]` ('&'), and its length; nothing
// when it is none.
std::optional<std::pair<char32_t, std::size_t>> Reference(std::string_view text) {
  // The 12 bytes have room for "&", a name of at most 10 and ";", enough for "&#x10FFFF;", and
  // keep the search short after a stray "&". A ";" at index 1 would leave no name[0] to read.
  const std::size_t end = text.substr(0, 12).find(';');
  if (end == std::string_view::npos || end < 2) return std::nullopt;
  const std::string_view name = text.substr(1, end - 1);
  if (name[0] == '#') {
    const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    const std::string_view digits = name.substr(hex ? 2 : 1);
    std::uint32_t value = 0;
    const auto [last, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    // from_chars stops at the first character that is no digit, so last must reach the end:
    // "&#12a;" is refused. Surrogates and values above 0x10FFFF have no UTF-8 form; zero is
    // refused as well.
    if (digits.empty() || error != std::errc() || last != digits.data() + digits.size() ||
        value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      return std::nullopt;
    }
    return std::pair{static_cast<char32_t>(value), end + 1};
  }
  for (const Entity& entity : Entities) {
    if (entity.name == name) return std::pair{entity.character, end + 1};
  }
  return std::nullopt;
}

}  // namespace

// Takes one line at a time off the front of its own view until a line does not start with "#".
// Unknown keys are passed over. A later separator or names line replaces the earlier one, while
// own columns add up.
ExportHeaders ReadExportHeaders(std::string_view text) {
  ExportHeaders headers;
  int line = 0;
  while (!text.empty() && text.front() == '#') {
    ++line;
    const std::size_t end = text.find('\n');
    std::string_view header = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (header.ends_with('\r')) header.remove_suffix(1);
    const std::size_t colon = header.find(':');
    if (colon == std::string_view::npos) continue;
    // In "#separator:tab" the colon is at 10, so the key is the 9 characters from 1. Neither part
    // is trimmed: "#html: true" has the value " true", which is refused.
    const std::string_view key = header.substr(1, colon - 1);
    const std::string_view value = header.substr(colon + 1);
    const auto bad = [&] {
      if (headers.badLine != 0) return;
      headers.badLine = line;
      // Counted in characters, not bytes, and from 1: in "#html:maybe" six characters come before
      // the value, so the column is 7.
      headers.badColumn = static_cast<int>(CharactersBefore(header, colon + 1)) + 1;
    };
    if (key == "separator") {
      headers.separator = SeparatorNamed(value);
      if (!headers.separator) bad();
    } else if (key == "html") {
      if (SameLetters(value, "true") || SameLetters(value, "false")) {
        headers.html = SameLetters(value, "true");
      } else {
        bad();
      }
    } else if (key == "columns") {
      headers.columnNames = value;
      headers.columnNamesLine = line;
    } else if (key == "notetype column" || key == "deck column" || key == "tags column" ||
               key == "guid column") {
      int column = 0;
      const auto [last, error] = std::from_chars(value.data(), value.data() + value.size(), column);
      if (error != std::errc() || last != value.data() + value.size() || column < 1) {
        bad();
      } else {
        headers.ownColumns.push_back(column);
      }
    }
  }
  return headers;
}

// Empty names in the middle are kept, so that a name's index still matches its column; those at
// the end go. With ';', "Front; Back;;" gives "Front" and "Back".
std::vector<std::string_view> ColumnNames(std::string_view names, char separator) {
  std::vector<std::string_view> columns;
  for (;;) {
    const std::size_t end = names.find(separator);
    std::string_view name = names.substr(0, end);
    while (name.starts_with(' ')) name.remove_prefix(1);
    while (name.ends_with(' ')) name.remove_suffix(1);
    columns.push_back(name);
    if (end == std::string_view::npos) break;
    names.remove_prefix(end + 1);
  }
  while (!columns.empty() && columns.back().empty()) columns.pop_back();
  return columns;
}

namespace {

// Whether `rest` starts with a tag, a character reference or a sound reference.
bool StartsHtml(std::string_view rest) {
  // Callers pass at least one character, the one they searched for. A "&" counts only when
  // Reference can decode it, so "salt & pepper" is no HTML.
  if (rest[0] == '&') {
    if (Reference(rest)) return true;
  } else if (rest[0] == '[') {
    if (rest.starts_with("[sound:")) return true;
  } else if (rest.size() > 2 &&
             (std::isalpha(static_cast<unsigned char>(rest[1])) ||
              (rest[1] == '/' && std::isalpha(static_cast<unsigned char>(rest[2]))))) {
    const std::size_t close = rest.find_first_of(">\n<");
    if (close != std::string_view::npos && rest[close] == '>') return true;
  }
  return false;
}

}  // namespace

bool LooksLikeHtml(std::string_view text) {
  // One pass for each character that can start HTML: each is a quick search.
  for (const char start : {'<', '&', '['}) {
    for (std::size_t i = text.find(start); i != std::string_view::npos;
         i = text.find(start, i + 1)) {
      if (StartsHtml(text.substr(i))) return true;
    }
  }
  return false;
}

std::string TextOfHtml(std::string_view html) {
  std::string text;
  text.reserve(html.size());
  // A space still owed: it is written just before the next character, and only when text is not
  // empty, which merges runs and leaves none at either end.
  bool space = false;
  const auto put = [&](char32_t c) {
    if (c == U' ' || c == U'\t' || c == U'\n' || c == U'\r') {
      space = true;
      return;
    }
    if (space && !text.empty()) text += ' ';
    space = false;
    AppendUtf8(c, text);
  };
  std::size_t i = 0;
  while (i < html.size()) {
    const std::string_view rest = html.substr(i);
    if (rest[0] == '<') {
      const std::size_t close = rest.find('>');
      if (close != std::string_view::npos) {
        // n skips "<", and "/" when it comes next. For "<br/>" the name runs from 1 up to 3,
        // giving "br", and i moves on by 5.
        std::size_t n = 1 + (rest.size() > 1 && rest[1] == '/');
        const std::size_t nameStart = n;
        while (n < close && IsNameCharacter(rest[n])) ++n;
        std::string name(rest.substr(nameStart, n - nameStart));
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // A "<" with no name after it, as in "3 < 5 > 1", falls through and is copied as text.
        if (!name.empty()) {
          for (std::string_view breaking : Breaking) {
            if (name == breaking) space = true;
          }
          i += close + 1;
          continue;
        }
      }
    } else if (rest[0] == '&') {
      if (const auto reference = Reference(rest)) {
        put(reference->first);
        i += reference->second;
        continue;
      }
    } else if (rest.starts_with("[sound:")) {
      const std::size_t close = rest.find(']');
      if (close != std::string_view::npos) {
        i += close + 1;
        continue;
      }
    }
    const auto byte = static_cast<unsigned char>(rest[0]);
    // put takes a code point, and AppendUtf8 would turn a lone byte such as 0xC3 into two, so only
    // ASCII goes through it.
    if (byte < 0x80) {
      put(byte);
    } else {
      // Other bytes are copied as they are, for the reader to judge.
      if (space && !text.empty()) text += ' ';
      space = false;
      text += rest[0];
    }
    ++i;
  }
  return text;
}

}  // namespace vocabulary

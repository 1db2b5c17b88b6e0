#include "vocabulary/letters.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "console/cp437.h"
#include "console/utf8.h"

namespace vocabulary {
namespace {

struct Composition {
  char32_t base, mark, letter;
};

// The canonical compositions whose letter the code page has (or has as its small letter):
// NFC as far as it can matter here, since any other composed letter is refused anyway.
// clang-format off
constexpr std::array<Composition, 58> Compositions{{
    {U'A', 0x300, U'À'}, {U'E', 0x300, U'È'}, {U'I', 0x300, U'Ì'}, {U'O', 0x300, U'Ò'},
    {U'U', 0x300, U'Ù'}, {U'a', 0x300, U'à'}, {U'e', 0x300, U'è'}, {U'i', 0x300, U'ì'},
    {U'o', 0x300, U'ò'}, {U'u', 0x300, U'ù'},
    {U'A', 0x301, U'Á'}, {U'E', 0x301, U'É'}, {U'I', 0x301, U'Í'}, {U'O', 0x301, U'Ó'},
    {U'U', 0x301, U'Ú'}, {U'a', 0x301, U'á'}, {U'e', 0x301, U'é'}, {U'i', 0x301, U'í'},
    {U'o', 0x301, U'ó'}, {U'u', 0x301, U'ú'},
    {U'A', 0x302, U'Â'}, {U'E', 0x302, U'Ê'}, {U'I', 0x302, U'Î'}, {U'O', 0x302, U'Ô'},
    {U'U', 0x302, U'Û'}, {U'a', 0x302, U'â'}, {U'e', 0x302, U'ê'}, {U'i', 0x302, U'î'},
    {U'o', 0x302, U'ô'}, {U'u', 0x302, U'û'},
    {U'N', 0x303, U'Ñ'}, {U'n', 0x303, U'ñ'},
    {U'A', 0x308, U'Ä'}, {U'E', 0x308, U'Ë'}, {U'I', 0x308, U'Ï'}, {U'O', 0x308, U'Ö'},
    {U'U', 0x308, U'Ü'}, {U'Y', 0x308, U'Ÿ'}, {U'a', 0x308, U'ä'}, {U'e', 0x308, U'ë'},
    {U'i', 0x308, U'ï'}, {U'o', 0x308, U'ö'}, {U'u', 0x308, U'ü'}, {U'y', 0x308, U'ÿ'},
    {U'A', 0x30A, U'Å'}, {U'a', 0x30A, U'å'},
    {U'C', 0x327, U'Ç'}, {U'c', 0x327, U'ç'},
    // Singletons that NFC replaces outright.
    {0x212B, 0, U'Å'}, {0x2126, 0, U'Ω'}, {0x212A, 0, U'K'}, {0x1FEF, 0, U'`'},
    {0x037E, 0, U';'}, {0x0387, 0, U'·'}, {0x1FFD, 0, U'´'}, {0x2000, 0, 0x2002},
    {0x2001, 0, 0x2003}, {0x0340, 0, 0x300},
}};

struct Spelling {
  char32_t character;
  std::string_view text;  // in the code page
};

// The standard spellings in the code page's letters of what it lacks.
constexpr std::array<Spelling, 35> Spellings{{
    {0x00A0, " "}, {0x2002, " "}, {0x2003, " "}, {0x2007, " "}, {0x2009, " "}, {0x202F, " "},
    {0x00AD, ""},  // a soft hyphen only says where a word may break
    {0x0132, "IJ"}, {0x0133, "ij"}, {0x0152, "OE"}, {0x0153, "oe"}, {0xFB01, "fi"}, {0xFB02, "fl"},
    {0x2010, "-"}, {0x2011, "-"}, {0x2012, "-"}, {0x2013, "-"}, {0x2014, "-"}, {0x2015, "-"},
    {0x2212, "-"}, {0xFE63, "-"}, {0xFF0D, "-"},
    {0x2018, "'"}, {0x2019, "'"}, {0x201A, "'"}, {0x201B, "'"}, {0x2032, "'"}, {0x02BC, "'"},
    {0x201C, "\""}, {0x201D, "\""}, {0x201E, "\""}, {0x201F, "\""}, {0x2033, "\""},
    {0x2026, "..."}, {0x2024, "."},
}};
// clang-format on

bool IsCombiningMark(char32_t c) {
  return c >= 0x300 && c <= 0x36F;
}

char32_t Composed(char32_t base, char32_t mark) {
  for (const Composition& c : Compositions) {
    if (c.base == base && c.mark == mark) return c.letter;
  }
  return 0;
}

char32_t Canonical(char32_t c) {
  const char32_t singleton = Composed(c, 0);
  return singleton ? singleton : c;
}

}  // namespace

std::optional<Unshowable> AppendInCodePage(std::string_view utf8, bool quoted, std::string& out) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    // Plain ASCII is itself in the code page, unless a combining mark follows (their UTF-8
    // starts with 0xCC or 0xCD).
    const bool markNext =
        i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) | 1) == 0xCD;
    if (byte >= 0x20 && byte < 0x7F && !markNext) {
      // A run of them at once.
      std::size_t end = i + 1;
      while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) >= 0x20 &&
             static_cast<unsigned char>(utf8[end]) < 0x7F && utf8[end - 1] != '"') {
        ++end;
      }
      // The last one is left for the next round when a mark may follow it.
      if (end < utf8.size() && end > i + 1 && static_cast<unsigned char>(utf8[end]) >= 0x80) --end;
      out.append(utf8.data() + i, end - i);
      i = end;
      if (quoted && utf8[end - 1] == '"' && i < utf8.size() && utf8[i] == '"') ++i;
      continue;
    }
    const console::Utf8Character first = console::readUtf8(utf8.substr(i));
    const std::size_t at = i;
    char32_t letter = Canonical(first.codePoint);
    i += first.length;
    // The marks that follow compose with the letter, one by one, as NFC does.
    while (i < utf8.size() && static_cast<unsigned char>(utf8[i]) >= 0x80) {
      const console::Utf8Character next = console::readUtf8(utf8.substr(i));
      const char32_t mark = Canonical(next.codePoint);
      if (!IsCombiningMark(mark)) break;
      const char32_t composed = Composed(letter, mark);
      if (composed == 0) return Unshowable{i, next.codePoint};
      letter = composed;
      i += next.length;
    }
    bool spelled = false;
    for (const Spelling& spelling : Spellings) {
      if (spelling.character == letter) {
        out += spelling.text;
        spelled = true;
        break;
      }
    }
    if (spelled) continue;
    // Control characters, C1 ones among them, have no place on the screen.
    const bool control = letter < 0x20 || (letter >= 0x7F && letter < 0xA0);
    const auto inCodePage = control ? std::nullopt : console::byteOf(letter);
    if (!inCodePage) return Unshowable{at, first.codePoint};
    out += static_cast<char>(*inCodePage);
  }
  return std::nullopt;
}

std::optional<std::size_t> FirstBrokenUtf8(std::string_view bytes) {
  // Plain ASCII, eight bytes at a time, is well-formed.
  std::size_t i = 0;
  while (i + 8 <= bytes.size()) {
    std::uint64_t eight;
    std::memcpy(&eight, bytes.data() + i, 8);
    if (eight & 0x8080808080808080u) break;
    i += 8;
  }
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const console::Utf8Character c = console::readUtf8(bytes.substr(i));
    if (c.kind != console::Utf8Character::complete) return i;
    i += c.length;
  }
  return std::nullopt;
}

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::size_t CharactersBefore(std::string_view utf8, std::size_t offset) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < offset && i < utf8.size(); ++i) {
    count += (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
  }
  return count;
}

}  // namespace vocabulary

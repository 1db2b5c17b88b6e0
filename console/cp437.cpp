#include "console/cp437.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "console/utf8.h"

namespace console {

namespace {

// The one table of the code page; every other mapping here is computed from it.
// clang-format off
constexpr std::array<std::string_view, 256> glyphs = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",  // 0x00
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",  // 0x10
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",  // 0x20
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",  // 0x30
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",  // 0x40
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",  // 0x50
    "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",  // 0x60
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",  // 0x70
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",  // 0x80
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",  // 0x90
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",  // 0xA0
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",  // 0xB0
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",  // 0xC0
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",  // 0xD0
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",  // 0xE0
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0",  // 0xF0
};
// clang-format on

// A glyph must be exactly one code point; anything else gives U+FFFF, which no glyph is,
// so the checks below reject it.
constexpr char32_t decodeGlyph(std::string_view utf8) {
  return singleCodePoint(utf8, 0xFFFF);
}

constexpr std::array<char32_t, 256> codePoints = [] {
  std::array<char32_t, 256> result{};
  for (std::size_t byte = 0; byte < glyphs.size(); ++byte) result[byte] = decodeGlyph(glyphs[byte]);
  return result;
}();

struct Reverse {
  char32_t codePoint;
  std::uint8_t byte;
};

// Only the bytes a typed character may become: 0x00-0x1F are control keys when typed.
constexpr std::size_t firstTypable = 0x20;

constexpr auto reverse = [] {
  std::array<Reverse, 256 - firstTypable> result{};
  for (std::size_t byte = firstTypable; byte < 256; ++byte) {
    result[byte - firstTypable] = {codePoints[byte], static_cast<std::uint8_t>(byte)};
  }
  std::sort(result.begin(), result.end(),
            [](const Reverse& a, const Reverse& b) { return a.codePoint < b.codePoint; });
  return result;
}();

constexpr bool everyGlyphIsOneCodePoint() {
  for (char32_t codePoint : codePoints) {
    if (codePoint == 0xFFFF) return false;
  }
  return true;
}
static_assert(everyGlyphIsOneCodePoint());

constexpr bool typableCodePointsAreDistinct() {
  for (std::size_t i = 1; i < reverse.size(); ++i) {
    if (reverse[i - 1].codePoint == reverse[i].codePoint) return false;
  }
  return true;
}
static_assert(typableCodePointsAreDistinct());

// The capitals whose small letter alone is in the code page, with that small letter.
constexpr std::array<std::pair<char32_t, char32_t>, 18> smallOnly{{
    {U'À', U'à'},
    {U'Á', U'á'},
    {U'Â', U'â'},
    {U'È', U'è'},
    {U'Ê', U'ê'},
    {U'Ë', U'ë'},
    {U'Ì', U'ì'},
    {U'Í', U'í'},
    {U'Î', U'î'},
    {U'Ï', U'ï'},
    {U'Ò', U'ò'},
    {U'Ó', U'ó'},
    {U'Ô', U'ô'},
    {U'Ù', U'ù'},
    {U'Ú', U'ú'},
    {U'Û', U'û'},
    {U'Ÿ', U'ÿ'},
    {U'ẞ', U'ß'},
}};

// The bytes of the first 256 code points, 0 where there is none: most letters a list
// holds are found here at once.
constexpr auto latin1 = [] {
  std::array<std::uint8_t, 256> result{};
  for (const Reverse& entry : reverse) {
    if (entry.codePoint < 256) result[entry.codePoint] = entry.byte;
  }
  return result;
}();

std::optional<std::uint8_t> exactByteOf(char32_t codePoint) {
  if (codePoint < 256) {
    if (latin1[codePoint] == 0) return std::nullopt;
    return latin1[codePoint];
  }
  const auto* found = std::lower_bound(
      reverse.begin(), reverse.end(), codePoint,
      [](const Reverse& entry, char32_t wanted) { return entry.codePoint < wanted; });
  if (found == reverse.end() || found->codePoint != codePoint) return std::nullopt;
  return found->byte;
}

}  // namespace

std::string_view glyphOf(std::uint8_t byte) {
  return glyphs[byte];
}

char32_t codePointOf(std::uint8_t byte) {
  return codePoints[byte];
}

std::optional<std::uint8_t> byteOf(char32_t codePoint) {
  if (const auto byte = exactByteOf(codePoint)) return byte;
  for (const auto& [capital, small] : smallOnly) {
    if (capital == codePoint) return exactByteOf(small);
  }
  return std::nullopt;
}

}  // namespace console

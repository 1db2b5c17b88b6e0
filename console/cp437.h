// Code page 437: the single-byte character set of every text the program shows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace console {

// The Unicode glyph of every code-page-437 byte, as UTF-8. Byte 0x00 shows as a space;
// 0x01-0x1F and 0x7F are the graphic glyphs of the PC character ROM (smileys, arrows, house).
std::string_view glyphOf(std::uint8_t byte);

// The code point of that glyph (0x00 gives U+0020).
char32_t codePointOf(std::uint8_t byte);

// Reverse of codePointOf for typed characters: the printable bytes 0x20-0xFF (and 0x7F),
// derived from the same table. An accented capital that the code page has only as a small
// letter (Ë, Â, È...), and the capital sharp s, give that small letter, so that every
// letter a keyboard or a dictionary writes in capitals has its byte. Other characters the
// code page lacks give nothing.
std::optional<std::uint8_t> byteOf(char32_t codePoint);

}  // namespace console

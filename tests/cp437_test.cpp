// Code page 437: the glyph table and the mapping of typed characters back to bytes.
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <set>
#include <string>

namespace {

using console::byteOf;
using console::codePointOf;
using console::glyphOf;

// At least two digits, so 10 prints as 0x0A; 16 characters hold even 0xFFFFFFFF with its end mark.
std::string hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

std::string unicode(char32_t codePoint) {
  char text[16];
  // %X takes an unsigned int, hence the cast. The euro sign prints as U+20AC.
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
  return text;
}

// An independent strict decoder: the code point of `utf8` if it is exactly one well-formed
// UTF-8 character, else nothing.
std::optional<char32_t> singleCodePoint(std::string_view utf8) {
  if (utf8.empty()) return std::nullopt;
  // Unsigned, because a plain char may be signed, and a byte such as 0xE2 would then be negative
  // and fail the shift tests below.
  const auto lead = static_cast<unsigned char>(utf8[0]);
  std::size_t length = 0;
  if (lead < 0x80) {
    length = 1;
  } else if (lead >> 5 == 0b110) {
    length = 2;
  } else if (lead >> 4 == 0b1110) {
    length = 3;
  } else if (lead >> 3 == 0b11110) {
    length = 4;
  }
  // The length is still 0 for a continuation byte or a lead from 0xF8 up. Comparing sizes also
  // refuses a cut-off character and anything after the first one.
  if (length == 0 || utf8.size() != length) return std::nullopt;
  // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for two, three or four bytes. For
  // E2 98 BA the value goes 0x2, 0x98, 0x263A.
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(utf8[i]);
    if (next >> 6 != 2) return std::nullopt;
    value = value << 6 | (next & 0x3F);
  }
  // Indexed by length: the least value that needs that many bytes. C0 80 decodes to 0, below 0x80,
  // so this overlong form is refused.
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return std::nullopt;
  }
  return value;
}

TEST(Cp437Glyphs, ImportantBytesShowTheirPcGlyphs) {
  struct Case {
    std::uint8_t byte;
    std::string_view glyph;
    char32_t codePoint;
  } const cases[] = {
      {0x00, " ", 0x20},      {0x01, "☺", 0x263A}, {0x1F, "▼", 0x25BC}, {0x41, "A", 0x41},
      {0x7F, "⌂", 0x2302},    {0x81, "ü", 0xFC},   {0x82, "é", 0xE9},   {0x84, "ä", 0xE4},
      {0x8E, "Ä", 0xC4},      {0x99, "Ö", 0xD6},   {0x9A, "Ü", 0xDC},   {0xB0, "░", 0x2591},
      {0xB2, "▓", 0x2593},    {0xB6, "╢", 0x2562}, {0xBA, "║", 0x2551}, {0xBB, "╗", 0x2557},
      {0xBC, "╝", 0x255D},    {0xC4, "─", 0x2500}, {0xC7, "╟", 0x255F}, {0xC8, "╚", 0x255A},
      {0xC9, "╔", 0x2554},    {0xCD, "═", 0x2550}, {0xE1, "ß", 0xDF},   {0xFE, "■", 0x25A0},
      {0xFF, "\u00A0", 0xA0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(glyphOf(c.byte), c.glyph) << hex(c.byte);
    EXPECT_EQ(codePointOf(c.byte), c.codePoint) << hex(c.byte);
  }
}

TEST(Cp437Glyphs, EveryGlyphIsOneUtf8CodePointAndCodePointOfAgrees) {
  // A std::uint8_t counter would wrap from 255 to 0 and the loop would never end.
  for (unsigned byte = 0; byte < 256; ++byte) {
    const std::optional<char32_t> decoded =
        singleCodePoint(glyphOf(static_cast<std::uint8_t>(byte)));
    ASSERT_TRUE(decoded) << hex(byte);
    EXPECT_EQ(*decoded, codePointOf(static_cast<std::uint8_t>(byte))) << hex(byte);
  }
}

TEST(Cp437Glyphs, EveryByteButTheBlankZeroHasItsOwnCodePoint) {
  std::set<char32_t> seen;
  for (unsigned byte = 1; byte < 256; ++byte) {
    // The second member is false when the code point was already there, so a failure names the
    // later of two equal bytes.
    EXPECT_TRUE(seen.insert(codePointOf(static_cast<std::uint8_t>(byte))).second) << hex(byte);
  }
  EXPECT_EQ(codePointOf(0), codePointOf(0x20));
}

TEST(Cp437Typing, EveryPrintableByteRoundTrips) {
  for (unsigned byte = 0x20; byte < 256; ++byte) {
    const auto b = static_cast<std::uint8_t>(byte);
    EXPECT_EQ(byteOf(codePointOf(b)), b) << hex(byte);
  }
  // Stops short of 0x7F: byte 0x7F shows U+2302, while the code point 0x7F maps to no byte.
  for (char32_t ascii = 0x20; ascii < 0x7F; ++ascii) {
    EXPECT_EQ(byteOf(ascii), ascii) << unicode(ascii);
  }
}

TEST(Cp437Typing, TypedCharactersMapToPrintableBytesOnly) {
  struct Case {
    char32_t codePoint;
    std::optional<std::uint8_t> byte;
  } const cases[] = {
      {U' ', 0x20},
      {U'é', 130},
      {U'ä', 132},
      {U'ß', 225},
      {U'Ü', 0x9A},
      {U'⌂', 0x7F},
      {0xA0, 0xFF},
      {U'€', std::nullopt},
      {U'☺', std::nullopt},
      {U'▼', std::nullopt},
      {0x00, std::nullopt},
      {0x0D, std::nullopt},
      {0x7F, std::nullopt},
      {0xFFFF, std::nullopt},
      {0x110000, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(byteOf(c.codePoint), c.byte) << unicode(c.codePoint);
  }
}

}  // namespace

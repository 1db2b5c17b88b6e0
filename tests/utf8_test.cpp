// The one UTF-8 decoder that the terminal's keys, the browser's keys and the code page's
// table all go through: strict about what is no character, exact about what is cut short.
#include "console/utf8.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using console::readUtf8;
using console::singleCodePoint;
using Kind = console::Utf8Character::Kind;

TEST(Utf8, ReadsOneCharacterFromTheFront) {
  struct Case {
    const char* what;
    std::string_view bytes;
    Kind kind;
    std::size_t length;
    char32_t codePoint;
  };
  const Case cases[] = {
      {"ASCII", "A rest", Kind::complete, 1, U'A'},
      {"two bytes (u umlaut)", "\xC3\xBC!", Kind::complete, 2, U'ü'},
      {"three bytes (dark shade)", "\xE2\x96\x93", Kind::complete, 3, U'▓'},
      {"four bytes", "\xF0\x9F\x98\x80", Kind::complete, 4, 0x1F600},
      {"highest code point", "\xF4\x8F\xBF\xBF", Kind::complete, 4, 0x10FFFF},
      {"overlong two bytes", "\xC0\x80", Kind::broken, 1, 0},
      {"overlong three bytes", "\xE0\x80\x80", Kind::broken, 1, 0},
      {"overlong four bytes", "\xF0\x80\x80\x80", Kind::broken, 1, 0},
      {"surrogate", "\xED\xA0\x80", Kind::broken, 1, 0},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", Kind::broken, 1, 0},
      {"lone continuation byte", "\x80", Kind::broken, 1, 0},
      {"lead byte F5", "\xF5\x80\x80\x80", Kind::broken, 1, 0},
      // The byte that cannot continue the character is not dropped with it.
      {"cut short by ASCII", "\xE2\x96X", Kind::broken, 2, 0},
      {"truncated after the lead", "\xC3", Kind::truncated, 1, 0},
      {"truncated in the middle", "\xF0\x9F\x98", Kind::truncated, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto character = readUtf8(c.bytes);
    EXPECT_EQ(character.kind, c.kind);
    EXPECT_EQ(character.length, c.length);
    if (c.kind == Kind::complete) {
      EXPECT_EQ(character.codePoint, c.codePoint);
    }
  }
}

TEST(Utf8, SingleCodePointTakesExactlyOneWellFormedCharacter) {
  constexpr char32_t none = 0xFFFF;
  EXPECT_EQ(singleCodePoint("\xC3\x84", none), U'Ä');
  EXPECT_EQ(singleCodePoint("x", none), U'x');
  for (std::string_view bad : {"", "ab", "\xC3\x84x", "\xC1\x84", "\xED\xBF\xBF", "\xC3"}) {
    EXPECT_EQ(singleCodePoint(bad, none), none) << "bytes: " << bad.size();
  }
}

}  // namespace

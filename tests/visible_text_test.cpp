// Messages and --stats lines show every control character as a visible escape: none acts on
// the terminal (a title set, a line turned around), and the rest of the text stays as it is.
#include "shell/visible_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(VisibleText, ControlCharactersBecomeEscapes) {
  struct Case {
    std::string text, shown;
  };
  const Case cases[] = {
      {"les.txt", "les.txt"},
      {"B\xc3\xa4r \xe2\x96\x88", "B\xc3\xa4r \xe2\x96\x88"},  // UTF-8 stays
      {"\x1b]0;TITLE\x07.txt", "\\e]0;TITLE\\x07.txt"},        // C0
      {"a\tb\nc\x7f", "a\\x09b\\x0ac\\x7f"},                   // C0 and DEL
      {"\xc2\x9b"
       "31m",
       "\\u{009B}31m"},  // C1 as a character
      {"\x9b"
       "31m",
       "\\x9b31m"},  // C1 as a raw byte
      {"abc\xe2\x80\xae"
       "fed",
       "abc\\u{202E}fed"},  // right-to-left override
      {"\xe2\x80\x8e\xe2\x80\x8f\xe2\x81\xa6\xe2\x81\xa9\xe2\x80\xaa",
       "\\u{200E}\\u{200F}\\u{2066}\\u{2069}\\u{202A}"},  // the other marks
      {"\xe2\x80\xafok", "\xe2\x80\xafok"},               // a narrow space is no mark
      {"\xe2\x80", "\\xe2\\x80"},                         // cut UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(shell::Visible(c.text), c.shown) << c.shown;
}

}  // namespace

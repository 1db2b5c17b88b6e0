// Browser key events: the page must hand the program the same key strings as a terminal.
#include "web/browser_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/key_decoder.h"

namespace {

using namespace std::string_literals;
using console::browserKey;
using console::extendedKey;
namespace scan = console::scan;
namespace modifier = console::modifier;

struct Case {
  std::string key;
  int held;
  std::string expected;
};

TEST(BrowserKeys, GivesThePcKeyStrings) {
  const std::vector<Case> cases = {
      // Ordinary keys, in code page 437.
      {"a", 0, "a"},
      {"A", modifier::shift, "A"},
      {" ", 0, " "},
      {"\xC3\xA4", 0, "\x84"},                // ä
      {"\xC3\x9C", modifier::shift, "\x9A"},  // Ü
      {"\xC3\xA9", 0, "\x82"},                // é
      {"\xE2\x82\xAC", 0, ""},                // € is not in the code page
      {"Enter", 0, "\r"},
      {"Escape", 0, "\x1B"},
      {"Backspace", 0, "\b"},
      {"Tab", 0, "\t"},
      {"Tab", modifier::shift, extendedKey(scan::shiftTab)},
      {"y", modifier::ctrl, "\x19"},
      {"Y", modifier::ctrl | modifier::shift, "\x19"},
      {"1", modifier::ctrl, ""},
      // Extended keys and their modified forms.
      {"F1", 0, extendedKey(scan::f1)},
      {"F10", 0, extendedKey(68)},
      {"F1", modifier::shift, extendedKey(scan::shiftF1)},
      {"F10", modifier::ctrl, extendedKey(scan::ctrlF1 + 9)},
      {"F2", modifier::alt, extendedKey(scan::altF1 + 1)},
      {"ArrowUp", 0, extendedKey(scan::up)},
      {"ArrowDown", 0, extendedKey(scan::down)},
      {"ArrowLeft", modifier::ctrl, extendedKey(scan::ctrlLeft)},
      {"ArrowRight", modifier::alt | modifier::ctrl, extendedKey(scan::altRight)},
      {"Home", 0, extendedKey(scan::home)},
      {"End", modifier::shift, extendedKey(scan::end)},
      {"PageUp", 0, extendedKey(scan::pageUp)},
      {"PageDown", modifier::ctrl, extendedKey(scan::ctrlPageDown)},
      {"Insert", 0, extendedKey(scan::insert)},
      {"Delete", 0, extendedKey(scan::del)},
      // Alt chords.
      {"q", modifier::alt, extendedKey(16)},
      {"M", modifier::alt | modifier::shift, extendedKey(50)},
      {"0", modifier::alt, extendedKey(129)},
      {"Backspace", modifier::alt, extendedKey(14)},
      {"Enter", modifier::alt, extendedKey(28)},
      // Keys without a PC key string.
      {"F11", 0, ""},
      {"Dead", 0, ""},
      {"Process", 0, ""},
      {"Shift", modifier::shift, ""},
      {"Unidentified", 0, ""},
      {"", 0, ""},
      {"ab", 0, ""},
      {"\xC3", 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(browserKey(c.key, c.held), c.expected) << c.key << " with modifiers " << c.held;
  }
}

// The same key pressed in a terminal and in a browser reaches the program as one string.
TEST(BrowserKeys, AgreeWithTheTerminalDecoder) {
  struct Pair {
    std::string browser;
    std::string terminalFinal;  // ESC [ 1 ; <m> <final>, or ESC [ / ESC O <final>
  };
  const std::vector<Pair> pairs = {
      {"ArrowUp", "A"}, {"ArrowDown", "B"}, {"ArrowRight", "C"}, {"ArrowLeft", "D"}, {"Home", "H"},
      {"End", "F"},     {"F1", "P"},        {"F2", "Q"},         {"F3", "R"},        {"F4", "S"}};
  for (const Pair& pair : pairs) {
    for (int held = 0; held <= 7; ++held) {
      console::KeyDecoder decoder;
      const std::string unmodified = pair.browser.front() == 'F' ? "\x1BO" : "\x1B[";
      decoder.feed(held == 0 ? unmodified + pair.terminalFinal
                             : "\x1B[1;" + std::to_string(held + 1) + pair.terminalFinal);
      const std::vector<std::string> keys = decoder.take(true);
      ASSERT_EQ(keys.size(), 1u) << pair.browser << " " << held;
      EXPECT_EQ(browserKey(pair.browser, held), keys[0]) << pair.browser << " " << held;
    }
  }
}

}  // namespace

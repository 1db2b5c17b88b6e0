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
      {"y", modifier::ctrl, "\x19"},
      {"Y", modifier::ctrl | modifier::shift, "\x19"},
      {"1", modifier::ctrl, ""},
      // Extended keys and their modified forms.
      {"F1", 0, extendedKey(scan::f1)},
      {"F10", 0, extendedKey(68)},
      {"F1", modifier::shift, extendedKey(scan::shiftF1)},
      {"F10", modifier::ctrl, extendedKey(scan::ctrlF1 + 9)},
      {"ArrowUp", 0, extendedKey(scan::up)},
      {"ArrowDown", 0, extendedKey(scan::down)},
      {"ArrowLeft", modifier::ctrl, extendedKey(scan::ctrlLeft)},
      {"Home", 0, extendedKey(scan::home)},
      {"End", modifier::shift, extendedKey(scan::end)},
      {"PageUp", 0, extendedKey(scan::pageUp)},
      {"PageDown", modifier::shift, extendedKey(scan::pageDown)},
      {"Insert", 0, extendedKey(scan::insert)},
      {"Delete", 0, extendedKey(scan::del)},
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

// What moves the focus out of the page, opens the browser's menus, goes back and forth,
// changes tabs or reloads stays the browser's: the page leaves it alone.
TEST(BrowserKeys, LeaveTheBrowserItsOwnKeys) {
  constexpr int alt = modifier::alt, ctrl = modifier::ctrl, shift = modifier::shift;
  constexpr int meta = modifier::meta;
  const std::vector<Case> browsers = {
      {"Tab", 0, ""},
      {"Tab", shift, ""},
      {"F6", 0, ""},
      {"F5", 0, ""},
      {"r", ctrl, ""},
      {"R", ctrl | shift, ""},
      {"t", ctrl, ""},
      {"l", ctrl, ""},
      {"f", alt, ""},
      {"ArrowLeft", alt, ""},
      {"ArrowRight", alt | ctrl, ""},
      {"F2", alt, ""},
      {"Enter", alt, ""},
      {"PageUp", ctrl, ""},
      {"PageDown", ctrl, ""},
      {"Enter", ctrl, ""},
      {"a", meta, ""},
      {"ArrowUp", meta, ""},
  };
  for (const Case& c : browsers) {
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
    // Alt chords stay the browser's.
    for (int held : {0, 1, 4, 5}) {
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

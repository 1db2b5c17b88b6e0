#include "web/browser_keys.h"

#include <array>
#include <optional>

#include "console/cp437.h"
#include "console/keyboard.h"
#include "console/utf8.h"

namespace console {
namespace {

struct NamedKey {
  std::string_view name;
  PcKey key;
  bool withCtrl = true;  // Ctrl with it is the program's too
};

// F5 (reload) and F6 (the address bar) are not here: they stay the browser's, as do
// Ctrl+PageUp and Ctrl+PageDown, which change tabs.
const std::array<NamedKey, 18> NamedKeys{{
    {"ArrowUp", pc::up},
    {"ArrowDown", pc::down},
    {"ArrowLeft", pc::left},
    {"ArrowRight", pc::right},
    {"Home", pc::home},
    {"End", pc::end},
    {"PageUp", pc::pageUp, false},
    {"PageDown", pc::pageDown, false},
    {"Insert", pc::insert},
    {"Delete", pc::del},
    {"F1", functionKey(0)},
    {"F2", functionKey(1)},
    {"F3", functionKey(2)},
    {"F4", functionKey(3)},
    {"F7", functionKey(6)},
    {"F8", functionKey(7)},
    {"F9", functionKey(8)},
    {"F10", functionKey(9)},
}};

// The ordinary keys that have a name rather than a character. Tab is not here: it moves
// the focus out of the page.
struct ControlKey {
  std::string_view name;
  char code;
};
const std::array<ControlKey, 3> ControlKeys{
    {{"Enter", '\r'}, {"Escape", '\x1B'}, {"Backspace", '\b'}}};

std::string characterKey(char32_t codePoint, int held) {
  const std::optional<std::uint8_t> byte = byteOf(codePoint);
  if (!byte) return {};
  // Of the Ctrl chords the program has Ctrl+Y alone (it clears the answer); the others are
  // the browser's shortcuts (Ctrl+R reloads, Ctrl+T opens a tab...).
  if (held & modifier::ctrl) return (*byte | 0x20) == 'y' ? std::string(1, '\x19') : "";
  return std::string(1, static_cast<char>(*byte));
}

}  // namespace

std::string browserKey(std::string_view key, int held) {
  // Alt opens the browser's menus and goes back and forth; Meta is the system's.
  if (held & (modifier::alt | modifier::meta)) return {};
  const bool ctrl = (held & modifier::ctrl) != 0;
  for (const NamedKey& named : NamedKeys) {
    if (key == named.name) return ctrl && !named.withCtrl ? "" : heldKey(named.key, held);
  }
  for (const ControlKey& control : ControlKeys) {
    if (key == control.name) return ctrl ? "" : std::string(1, control.code);
  }
  // Names are longer than one character: "Dead", "Process", "Shift", "F11"...
  constexpr char32_t none = 0xFFFF;
  const char32_t codePoint = singleCodePoint(key, none);
  if (codePoint == none) return {};
  return characterKey(codePoint, held);
}

}  // namespace console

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
};

const std::array<NamedKey, 20> NamedKeys{{
    {"ArrowUp", pc::up},       {"ArrowDown", pc::down},    {"ArrowLeft", pc::left},
    {"ArrowRight", pc::right}, {"Home", pc::home},         {"End", pc::end},
    {"PageUp", pc::pageUp},    {"PageDown", pc::pageDown}, {"Insert", pc::insert},
    {"Delete", pc::del},       {"F1", functionKey(0)},     {"F2", functionKey(1)},
    {"F3", functionKey(2)},    {"F4", functionKey(3)},     {"F5", functionKey(4)},
    {"F6", functionKey(5)},    {"F7", functionKey(6)},     {"F8", functionKey(7)},
    {"F9", functionKey(8)},    {"F10", functionKey(9)},
}};

// The ordinary keys that have a name rather than a character.
struct ControlKey {
  std::string_view name;
  char code;
};
const std::array<ControlKey, 4> ControlKeys{
    {{"Enter", '\r'}, {"Escape", '\x1B'}, {"Backspace", '\b'}, {"Tab", '\t'}}};

std::string characterKey(char32_t codePoint, int held) {
  const std::optional<std::uint8_t> byte = byteOf(codePoint);
  if (!byte) return {};
  if (held & modifier::alt) return altChord(*byte);
  if (held & modifier::ctrl) {
    // Ctrl with a letter gives its control code, as on the PC; Ctrl+Y is the program's.
    const unsigned char letter = *byte & 0xDF;
    if (letter >= 'A' && letter <= 'Z') return std::string(1, static_cast<char>(letter & 0x1F));
    return {};
  }
  return std::string(1, static_cast<char>(*byte));
}

}  // namespace

std::string browserKey(std::string_view key, int held) {
  for (const NamedKey& named : NamedKeys) {
    if (key == named.name) return heldKey(named.key, held);
  }
  for (const ControlKey& control : ControlKeys) {
    if (key != control.name) continue;
    if (held & modifier::alt) return altChord(static_cast<unsigned char>(control.code));
    if (control.code == '\t' && (held & modifier::shift)) return extendedKey(scan::shiftTab);
    return std::string(1, control.code);
  }
  // Names are longer than one character: "Dead", "Process", "Shift", "F11"...
  constexpr char32_t none = 0xFFFF;
  const char32_t codePoint = singleCodePoint(key, none);
  if (codePoint == none) return {};
  return characterKey(codePoint, held);
}

}  // namespace console

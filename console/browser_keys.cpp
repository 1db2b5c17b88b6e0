#include "console/browser_keys.h"

#include <array>
#include <optional>

#include "console/cp437.h"
#include "console/key_decoder.h"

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

// The one code point of `text`, or nothing when it holds more or is not UTF-8.
std::optional<char32_t> singleCodePoint(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 1;
  char32_t value = lead;
  if (lead >= 0xF0) {
    length = 4, value = lead & 0x07;
  } else if (lead >= 0xE0) {
    length = 3, value = lead & 0x0F;
  } else if (lead >= 0xC0) {
    length = 2, value = lead & 0x1F;
  } else if (lead >= 0x80) {
    return std::nullopt;
  }
  if (text.size() != length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (next & 0x3F);
  }
  return value;
}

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
  const std::optional<char32_t> codePoint = singleCodePoint(key);
  if (!codePoint) return {};
  return characterKey(*codePoint, held);
}

}  // namespace console

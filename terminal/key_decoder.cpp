#include "terminal/key_decoder.h"

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

#include "console/cp437.h"
#include "console/utf8.h"

namespace console {

namespace {

constexpr char esc = '\x1b';

using namespace pc;

// The xterm modifier parameter is 1 + the held bits.
std::string modifiedKey(const PcKey& key, int parameter) {
  return heldKey(key, parameter - 1);
}

constexpr int firstModifier = 2, lastModifier = 8;

// Keys sent as ESC [ <letter> and ESC O <letter>, modified as ESC [ 1 ; <m> <letter>.
struct LetterKey {
  char letter;
  PcKey key;
};

// Keys sent as ESC [ <n> ~, modified as ESC [ <n> ; <m> ~.
struct NumberedKey {
  int number;
  PcKey key;
};

// Key sequences never exceed this, so a longer run of parameter bytes is not a key.
constexpr std::size_t csiLimit = 32;

// One step of decoding: `used` bytes from the front of the buffer, giving `key` (an empty
// key gives nothing). `used` is 0 when the front is incomplete.
struct Step {
  std::size_t used = 0;
  std::string key;
  bool keyboardReport = false;  // the terminal's answer about the keyboard enhancement
};

const Step incomplete{};

bool isParameter(unsigned char c) {
  return c >= 0x30 && c <= 0x3F;
}
bool isIntermediate(unsigned char c) {
  return c >= 0x20 && c <= 0x2F;
}
bool isFinal(unsigned char c) {
  return c >= 0x40 && c <= 0x7E;
}

std::string typedKey(char32_t codePoint) {
  const std::optional<std::uint8_t> byte = byteOf(codePoint);
  if (!byte) return {};
  return std::string(1, static_cast<char>(*byte));
}

// The first number of each ';'-separated field of CSI parameters ("27;5:1" gives 27 and
// 5); an empty field is 0.
std::vector<long> leadingNumbers(std::string_view parameters) {
  std::vector<long> numbers{0};
  bool inSubfield = false;
  for (char c : parameters) {
    if (c == ';') {
      numbers.push_back(0);
      inSubfield = false;
    } else if (c == ':') {
      inSubfield = true;
    } else if (c >= '0' && c <= '9' && !inSubfield && numbers.back() < 10000000) {
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  return numbers;
}

// The control character that Ctrl and `c` type, or 0 where there is none.
char controlOf(long c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 1);
  switch (c) {
    case '[':
      return '\x1b';
    case '\\':
      return '\x1c';
    case ']':
      return '\x1d';
    case '^':
    case '6':
      return '\x1e';
    case '_':
    case '-':
      return '\x1f';
    default:
      return 0;
  }
}

// The keypad's keys in the enhanced keyboard's private-use numbers, from KP_0 on.
constexpr long keypadFirst = 57399, keypadLast = 57426;

std::string keypadKey(long code, int held) {
  static constexpr char typed[] = "0123456789./*-+\r=,";
  const long index = code - keypadFirst;
  if (index < static_cast<long>(sizeof typed) - 1) return std::string(1, typed[index]);
  static constexpr PcKey navigation[] = {left,     right, up,  down,   pageUp,
                                         pageDown, home,  end, insert, del};
  return heldKey(navigation[index - (static_cast<long>(sizeof typed) - 1)], held);
}

// CSI <code> ; <modifiers> u: a key as the progressive keyboard enhancement sends it,
// translated to the string the same key gives without the enhancement.
std::string enhancedKey(long code, long modifiers) {
  const int bits = modifiers > 0 ? static_cast<int>(modifiers - 1) : 0;
  // Super, Hyper and Meta chords are no PC keys; the lock states do not matter.
  if ((bits & 0x38) != 0) return {};
  const bool shift = (bits & modifier::shift) != 0, alt = (bits & modifier::alt) != 0;
  const bool ctrl = (bits & modifier::ctrl) != 0;
  const int held = bits & (modifier::shift | modifier::alt | modifier::ctrl);
  switch (code) {
    case 27:
      return std::string(1, esc);
    case 13:
      return alt ? altChord('\r') : ctrl ? "\n" : "\r";
    case 9:
      return alt ? altChord('\t') : shift ? extendedKey(scan::shiftTab) : "\t";
    case 127:
    case 8:
      return alt ? altChord('\b') : "\b";
    default:
      break;
  }
  if (code >= keypadFirst && code <= keypadLast) return keypadKey(code, held);
  if (code < 0x20 || code > 0x10FFFF || (code >= 0xE000 && code <= 0xF8FF)) return {};
  if (alt) return code < 0x80 ? altChord(static_cast<unsigned char>(code)) : std::string();
  if (ctrl) {
    const char control = controlOf(code);
    return control ? std::string(1, control) : std::string();
  }
  if (shift && code >= 'a' && code <= 'z') code -= 'a' - 'A';
  return typedKey(static_cast<char32_t>(code));
}

// ESC [ ...: the sequences not in the table are consumed and give nothing.
Step controlSequence(std::string_view rest, bool idle) {
  if (rest.size() == 2) return idle ? Step{2, {}} : incomplete;
  // An X10 mouse report: ESC [ M and three bytes of any value.
  if (rest[2] == 'M') {
    if (rest.size() >= 6) return {6, {}};
    return idle ? Step{rest.size(), {}} : incomplete;
  }
  // The Linux console's function keys: ESC [ [ and one letter.
  if (rest[2] == '[') {
    if (rest.size() == 3) return idle ? Step{3, {}} : incomplete;
    const auto letter = static_cast<unsigned char>(rest[3]);
    return {letter >= 0x20 && letter <= 0x7E ? 4u : 3u, {}};
  }
  std::size_t i = 2;
  while (i < rest.size() && i < csiLimit && isParameter(static_cast<unsigned char>(rest[i]))) ++i;
  while (i < rest.size() && i < csiLimit && isIntermediate(static_cast<unsigned char>(rest[i]))) {
    ++i;
  }
  if (i == csiLimit) return {i, {}};
  if (i == rest.size()) return idle ? Step{i, {}} : incomplete;
  // A byte that cannot be part of the sequence ends it unfinished and is decoded afresh.
  if (!isFinal(static_cast<unsigned char>(rest[i]))) return {i, {}};
  if (rest[i] == 'u') {
    const std::string_view parameters = rest.substr(2, i - 2);
    if (parameters.starts_with('?')) return {i + 1, {}, true};
    if (!parameters.empty() && parameters[0] >= '0' && parameters[0] <= '9') {
      const std::vector<long> numbers = leadingNumbers(parameters);
      return {i + 1, enhancedKey(numbers[0], numbers.size() > 1 ? numbers[1] : 1)};
    }
  }
  return {i + 1, {}};
}

Step escapeSequence(std::string_view rest, bool idle) {
  if (rest.size() == 1) return idle ? Step{1, std::string(1, esc)} : incomplete;
  const auto next = static_cast<unsigned char>(rest[1]);
  if (next == esc) return {1, std::string(1, esc)};
  if (next == '[') return controlSequence(rest, idle);
  if (next == 'O') {
    if (rest.size() == 2) return idle ? Step{2, {}} : incomplete;
    const auto final = static_cast<unsigned char>(rest[2]);
    return {final >= 0x20 && final <= 0x7E ? 3u : 2u, {}};
  }
  // Any other byte begins no sequence: the Esc key, typed just before that byte's key (the
  // program has no Alt chords; over a slow link the two often arrive together).
  return {1, std::string(1, esc)};
}

Step plainByte(std::string_view rest, InputEncoding encoding) {
  const auto byte = static_cast<unsigned char>(rest[0]);
  if (byte == '\r' || byte == '\n') return {1, "\r"};
  if (byte == 8 || byte == 127) return {1, "\b"};
  if (byte == 0) return {1, {}};
  if (byte < 0x20) return {1, std::string(1, static_cast<char>(byte))};
  if (byte < 0x80) return {1, typedKey(byte)};
  // ISO-8859-1 bytes are their own code points.
  if (encoding == InputEncoding::singleByte) return {1, typedKey(byte)};
  const Utf8Character character = readUtf8(rest);
  switch (character.kind) {
    case Utf8Character::complete:
      return {character.length, typedKey(character.codePoint)};
    case Utf8Character::broken:
      return {character.length, {}};
    case Utf8Character::truncated:
      break;
  }
  // Only continuation bytes can follow, however slow the link: no waiting ends it.
  return incomplete;
}

Step decodeOne(std::string_view rest, const std::vector<KeySequence>& sequences,
               const std::bitset<256>& leads, InputEncoding encoding, bool idle) {
  if ((rest.size() > 1 || rest[0] != esc) && leads[static_cast<unsigned char>(rest[0])]) {
    // An entry that the bytes so far could still become outranks every later entry.
    for (const KeySequence& sequence : sequences) {
      if (sequence.bytes.empty() || sequence.bytes[0] != rest[0]) continue;
      if (rest.starts_with(sequence.bytes)) return {sequence.bytes.size(), sequence.key};
      if (!idle && std::string_view(sequence.bytes).starts_with(rest)) return incomplete;
    }
  }
  if (rest[0] == esc) return escapeSequence(rest, idle);
  return plainByte(rest, encoding);
}

// Decodes the front of `buffer` into `keys` (when given) and returns how many bytes that
// used; `keyboardReport` is set when the terminal's answer about its keyboard was among them.
std::size_t decode(std::string_view buffer, const std::vector<KeySequence>& sequences,
                   const std::bitset<256>& leads, InputEncoding encoding, bool idle,
                   std::vector<std::string>* keys, bool* keyboardReport = nullptr) {
  std::size_t position = 0;
  while (position < buffer.size()) {
    Step step = decodeOne(buffer.substr(position), sequences, leads, encoding, idle);
    if (step.used == 0) break;
    if (keys && !step.key.empty()) keys->push_back(std::move(step.key));
    if (keyboardReport && step.keyboardReport) *keyboardReport = true;
    position += step.used;
  }
  return position;
}

}  // namespace

std::vector<KeySequence> commonSequences() {
  std::vector<KeySequence> table;
  auto add = [&table](std::string bytes, std::string key) {
    table.push_back({std::move(bytes), std::move(key)});
  };
  const std::string csi = "\x1b[", ss3 = "\x1bO";

  add(ss3 + "M", "\r");  // keypad Enter
  add(csi + "Z", extendedKey(scan::shiftTab));

  std::vector<LetterKey> letterKeys = {{'A', up},   {'B', down}, {'C', right},
                                       {'D', left}, {'H', home}, {'F', end}};
  for (int n = 0; n < 4; ++n) letterKeys.push_back({static_cast<char>('P' + n), functionKey(n)});
  for (const LetterKey& k : letterKeys) {
    // Plain ESC [ P, Q and S are F1, F2 and F4 only with the keyboard enhancement on (see
    // enhancedKeyboardSequences); elsewhere they are SS3 or numbered.
    if (k.letter < 'P') add(csi + k.letter, extendedKey(k.key.plain));
    add(ss3 + k.letter, extendedKey(k.key.plain));
    for (int m = firstModifier; m <= lastModifier; ++m) {
      add(csi + "1;" + std::to_string(m) + k.letter, modifiedKey(k.key, m));
    }
  }

  std::vector<NumberedKey> numberedKeys = {{1, home},   {2, insert},   {3, del},  {4, end},
                                           {5, pageUp}, {6, pageDown}, {7, home}, {8, end}};
  constexpr int functionKeyNumbers[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21};
  for (int n = 0; n < 10; ++n) numberedKeys.push_back({functionKeyNumbers[n], functionKey(n)});
  for (const NumberedKey& k : numberedKeys) {
    const std::string number = csi + std::to_string(k.number);
    add(number + "~", extendedKey(k.key.plain));
    for (int m = firstModifier; m <= lastModifier; ++m) {
      add(number + ";" + std::to_string(m) + "~", modifiedKey(k.key, m));
    }
    // rxvt marks Ctrl with ^ and, on the editing keys, Shift with $ and Ctrl+Shift with @.
    add(number + "^", extendedKey(k.key.ctrl));
    if (k.number <= 8) {
      add(number + "$", extendedKey(k.key.shift));
      add(number + "@", extendedKey(k.key.ctrl));
    }
  }

  // rxvt's arrows: ESC O a-d with Ctrl, ESC [ a-d with Shift.
  const LetterKey rxvtArrows[] = {{'a', up}, {'b', down}, {'c', right}, {'d', left}};
  for (const LetterKey& k : rxvtArrows) {
    add(ss3 + k.letter, extendedKey(k.key.ctrl));
    add(csi + k.letter, extendedKey(k.key.shift));
  }

  // The Linux console's F1-F5.
  for (int n = 0; n < 5; ++n) {
    add(csi + "[" + static_cast<char>('A' + n), extendedKey(functionKey(n).plain));
  }

  // The numeric keypad in application mode types its digits and operators.
  for (char c : std::string_view("*+,-./0123456789")) {
    add(ss3 + static_cast<char>(c - '*' + 'j'), std::string(1, c));
  }
  add(ss3 + "X", "=");
  return table;
}

std::vector<KeySequence> enhancedKeyboardSequences() {
  // Its F3 is ESC [ 13 ~, away from the cursor position report.
  return {{"\x1b[P", extendedKey(scan::f1)},
          {"\x1b[Q", extendedKey(scan::f1 + 1)},
          {"\x1b[S", extendedKey(scan::f1 + 3)}};
}

KeyDecoder::KeyDecoder(std::vector<KeySequence> sequences, InputEncoding encoding)
    : encoding_(encoding) {
  setSequences(std::move(sequences));
}

void KeyDecoder::setSequences(std::vector<KeySequence> sequences) {
  sequences_ = std::move(sequences);
  leads_.reset();
  for (const KeySequence& sequence : sequences_) {
    if (!sequence.bytes.empty()) leads_.set(static_cast<unsigned char>(sequence.bytes[0]));
  }
}

void KeyDecoder::feed(std::string_view bytes) {
  buffer_.append(bytes);
}

void KeyDecoder::feed(std::string_view bytes, double at) {
  buffer_.append(bytes);
  if (!bytes.empty()) lastInputAt_ = at;
}

std::vector<std::string> KeyDecoder::take(bool inputIdle) {
  std::vector<std::string> keys;
  buffer_.erase(0,
                decode(buffer_, sequences_, leads_, encoding_, inputIdle, &keys, &keyboardReport_));
  return keys;
}

std::vector<std::string> KeyDecoder::takeAt(double now) {
  // Bytes that all make keys leave no partial to settle: one pass takes them, as take(false)
  // would after hasPartial() found none.
  std::vector<std::string> keys;
  bool report = false;
  if (decode(buffer_, sequences_, leads_, encoding_, false, &keys, &report) == buffer_.size()) {
    buffer_.clear();
    keyboardReport_ = keyboardReport_ || report;
    return keys;
  }
  return take(hasPartial() && now - lastInputAt_ >= escapeDelay_);
}

bool KeyDecoder::hasPartial() const {
  // Only what waiting would settle: an unfinished UTF-8 character is no partial.
  return decode(buffer_, sequences_, leads_, encoding_, false, nullptr) <
         decode(buffer_, sequences_, leads_, encoding_, true, nullptr);
}

double KeyDecoder::partialDeadline() const {
  return hasPartial() ? lastInputAt_ + escapeDelay_ : std::numeric_limits<double>::infinity();
}

bool KeyDecoder::takeKeyboardReport() {
  return std::exchange(keyboardReport_, false);
}

double escapeDelayFor(const char* escdelayVariable, bool remoteSession) {
  if (escdelayVariable != nullptr) {
    // At most a second: beyond that an Esc that never acts is a dead key.
    constexpr long longestMs = 1000;
    const long ms = std::strtol(escdelayVariable, nullptr, 10);
    if (ms > 0) return (ms < longestMs ? ms : longestMs) / 1000.0;
  }
  return remoteSession ? RemoteEscapeDelay : LocalEscapeDelay;
}

}  // namespace console

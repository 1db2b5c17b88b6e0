// Turns the bytes a terminal sends into the keyboard's key strings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace console {

// Scan codes of the PC keyboard's extended keys, as the second byte of a key string.
namespace scan {
inline constexpr unsigned char shiftTab = 15;
inline constexpr unsigned char f1 = 59;  // F1..F10 are 59..68
inline constexpr unsigned char home = 71, up = 72, pageUp = 73, left = 75, right = 77;
inline constexpr unsigned char end = 79, down = 80, pageDown = 81, insert = 82, del = 83;
inline constexpr unsigned char shiftF1 = 84, ctrlF1 = 94, altF1 = 104;  // each ..+9 for F10
inline constexpr unsigned char ctrlLeft = 115, ctrlRight = 116, ctrlEnd = 117;
inline constexpr unsigned char ctrlPageDown = 118, ctrlHome = 119, ctrlPageUp = 132;
inline constexpr unsigned char ctrlUp = 141, ctrlDown = 145, ctrlInsert = 146, ctrlDel = 147;
inline constexpr unsigned char altHome = 151, altUp = 152, altPageUp = 153, altLeft = 155;
inline constexpr unsigned char altRight = 157, altEnd = 159, altDown = 160, altPageDown = 161;
inline constexpr unsigned char altInsert = 162, altDel = 163;
}  // namespace scan

// A key string as the keyboard hands it out: one byte for an ordinary key, or byte 0
// followed by the scan code for an extended key.
std::string extendedKey(unsigned char scanCode);

// A navigation or function key with the PC scan codes of its modified forms.
struct PcKey {
  unsigned char plain, shift, ctrl, alt;
};

constexpr PcKey navigationKey(unsigned char plain, unsigned char ctrl, unsigned char alt) {
  return {plain, plain, ctrl, alt};
}

// F1 is index 0, F10 index 9.
constexpr PcKey functionKey(int index) {
  const auto offset = static_cast<unsigned char>(index);
  return {static_cast<unsigned char>(scan::f1 + offset),
          static_cast<unsigned char>(scan::shiftF1 + offset),
          static_cast<unsigned char>(scan::ctrlF1 + offset),
          static_cast<unsigned char>(scan::altF1 + offset)};
}

namespace pc {
inline constexpr PcKey up = navigationKey(scan::up, scan::ctrlUp, scan::altUp);
inline constexpr PcKey down = navigationKey(scan::down, scan::ctrlDown, scan::altDown);
inline constexpr PcKey right = navigationKey(scan::right, scan::ctrlRight, scan::altRight);
inline constexpr PcKey left = navigationKey(scan::left, scan::ctrlLeft, scan::altLeft);
inline constexpr PcKey home = navigationKey(scan::home, scan::ctrlHome, scan::altHome);
inline constexpr PcKey end = navigationKey(scan::end, scan::ctrlEnd, scan::altEnd);
inline constexpr PcKey pageUp = navigationKey(scan::pageUp, scan::ctrlPageUp, scan::altPageUp);
inline constexpr PcKey pageDown =
    navigationKey(scan::pageDown, scan::ctrlPageDown, scan::altPageDown);
inline constexpr PcKey insert = navigationKey(scan::insert, scan::ctrlInsert, scan::altInsert);
inline constexpr PcKey del = navigationKey(scan::del, scan::ctrlDel, scan::altDel);
}  // namespace pc

// Modifier keys held, as bits: the xterm modifier parameter less one.
namespace modifier {
inline constexpr int shift = 1, alt = 2, ctrl = 4;
}  // namespace modifier

// The key string of `key` with the modifiers `held`. As on the PC, Alt outranks Ctrl and
// Ctrl outranks Shift when several are held.
std::string heldKey(const PcKey& key, int held);

// The PC's Alt chord for the ordinary key `c` (a letter, digit, -, =, Backspace, Enter,
// Tab...), or nothing where the PC has none.
std::string altChord(unsigned char c);

// One escape (or control) sequence a terminal sends and the key string it stands for.
struct KeySequence {
  std::string bytes;
  std::string key;
};

// The sequences common terminals send (xterm, VT220, the Linux console, rxvt, tmux),
// modified arrows and function keys included. Terminal-specific entries found through
// terminfo are placed in front of these by the terminal backend.
std::vector<KeySequence> commonSequences();

enum class InputEncoding { utf8, singleByte };

// Invariant: every byte fed in comes out as exactly one key, as part of one key, or as
// nothing; no input makes it fail or grow without bound.
class KeyDecoder {
 public:
  explicit KeyDecoder(std::vector<KeySequence> sequences = commonSequences(),
                      InputEncoding encoding = InputEncoding::utf8);

  // Appends bytes read from the terminal.
  void feed(std::string_view bytes);

  // Decodes every complete key in the buffer. A trailing Esc or partial sequence is kept
  // for more bytes unless `inputIdle` says that none followed within the Esc delay; then a
  // lone Esc is the Esc key and a cut-off sequence is dropped.
  std::vector<std::string> take(bool inputIdle);

  // True while the buffer ends in something that more bytes could complete.
  bool hasPartial() const;

 private:
  std::vector<KeySequence> sequences_;
  InputEncoding encoding_;
  std::string buffer_;
};

}  // namespace console

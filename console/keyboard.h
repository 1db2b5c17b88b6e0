// The PC keyboard's vocabulary, shared by every backend and the game: the key strings that
// readKey() gives, the scan codes of the extended keys, and their modified forms.
#pragma once

#include <string>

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

}  // namespace console

// Turns a browser's key events into the keyboard's key strings, as the terminal's
// decoder does for escape sequences, and is the one place that decides which keys are the
// program's: the page hands the program a key event only where this gives a key string.
#pragma once

#include <string>
#include <string_view>

namespace console {

// A browser's modifier beside the PC's (modifier::shift, alt, ctrl): the Meta or
// Windows key, whose chords are the system's and the browser's.
namespace modifier {
inline constexpr int meta = 8;
}

// `key` is the event's key value: one character as UTF-8, or a name such as "Enter",
// "ArrowUp" or "F1". `held` is the modifier bits (modifier::shift, alt, ctrl, meta)
// without AltGraph. Gives "" for a key that stays the browser's or that the PC keyboard
// has no string for.
std::string browserKey(std::string_view key, int held);

}  // namespace console

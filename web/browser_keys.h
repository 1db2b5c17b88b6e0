// Turns a browser's key events into the keyboard's key strings, as the terminal's
// decoder does for escape sequences.
#pragma once

#include <string>
#include <string_view>

namespace console {

// `key` is the event's key value: one character as UTF-8, or a name such as "Enter",
// "ArrowUp" or "F1". `held` is the modifier bits (modifier::shift, alt, ctrl) without
// AltGraph. Gives "" for a key the PC keyboard has no string for.
std::string browserKey(std::string_view key, int held);

}  // namespace console

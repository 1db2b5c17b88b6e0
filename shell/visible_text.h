// Text from outside (an argument, a file's name, TERM, a message that quotes either) as a
// message or a --stats line may show it: every control character as a visible escape, so
// that none of them acts on the terminal or turns the line around.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// C0 controls and DEL as \e or \xNN, C1 controls and the bidirectional marks (U+200E,
// U+200F, U+202A to U+202E, U+2066 to U+2069) as \u{XXXX}, and bytes that are no UTF-8 as
// \xNN; everything else as it is.
std::string Visible(std::string_view text);

}  // namespace shell

// Pictures of the text screen, for the documentation.
#pragma once

#include <string>

#include "console/screen.h"

namespace console {

// The screen as a 720x400 SVG: 9x16 cells in the VGA text-mode palette, blinking cells
// in class "blink", the visible cursor as an underline bar. The same buffer always gives
// the same bytes.
std::string renderSvg(const Screen& screen);

}  // namespace console

/*
 * Each text is placed by its own locate before printing, so order matters only where texts
 * overlap: there the later line wins.
 */
#include "kit/screen_lines.h"

#include "console/console.h"

namespace kit {

void DrawLines(std::span<const ScreenLine> lines) {
  for (const ScreenLine& line : lines) {
    console::locate(line.row, line.column, false);
    console::print(line.text);
  }
}

void DrawLines(console::Screen& screen, std::span<const ScreenLine> lines) {
  for (const ScreenLine& line : lines) {
    screen.locate(line.row, line.column, false);
    screen.print(line.text);
  }
}

}  // namespace kit

// The checker bands that frame the title screen and the main menu, and the fixed-line
// tables the shell's screens are drawn from.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "console/console.h"

namespace shell {

// One fixed text at its place on the screen.
struct ScreenLine {
  int row;
  int column;
  std::string_view text;
};

// Prints the lines in table order, in the current colours, with the cursor hidden.
inline void DrawLines(std::span<const ScreenLine> lines) {
  for (const ScreenLine& line : lines) {
    console::locate(line.row, line.column, false);
    console::print(line.text);
  }
}

namespace checker {

inline constexpr char DarkShade = '\xB2';
inline constexpr int Width = 79;  // column 80 is never written

constexpr std::array<char, Width> Line(bool blocksInOddColumns) {
  std::array<char, Width> line{};
  for (int column = 1; column <= Width; ++column) {
    line[column - 1] = (column % 2 == 1) == blocksInOddColumns ? DarkShade : ' ';
  }
  return line;
}

inline constexpr std::array<char, Width> A = Line(true);
inline constexpr std::array<char, Width> B = Line(false);

}  // namespace checker

// Stacked A, B, A they form a three-row checker band.
inline constexpr std::string_view CheckerLineA{checker::A.data(), checker::A.size()};
inline constexpr std::string_view CheckerLineB{checker::B.data(), checker::B.size()};

inline constexpr std::array<ScreenLine, 3> TopCheckerBand{{
    {2, 1, CheckerLineA},
    {3, 1, CheckerLineB},
    {4, 1, CheckerLineA},
}};
inline constexpr std::array<ScreenLine, 3> BottomCheckerBand{{
    {21, 1, CheckerLineA},
    {22, 1, CheckerLineB},
    {23, 1, CheckerLineA},
}};

}  // namespace shell

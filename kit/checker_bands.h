// The checker bands that frame the title screen and the main menu.
#pragma once

#include <array>
#include <string_view>

#include "kit/screen_lines.h"

namespace kit {

namespace checker {

inline constexpr char DarkShade = '\xB2';

constexpr std::array<char, LineWidth> Line(bool blocksInOddColumns) {
  std::array<char, LineWidth> line{};
  for (int column = 1; column <= LineWidth; ++column) {
    line[column - 1] = (column % 2 == 1) == blocksInOddColumns ? DarkShade : ' ';
  }
  return line;
}

inline constexpr std::array<char, LineWidth> A = Line(true);
inline constexpr std::array<char, LineWidth> B = Line(false);

}  // namespace checker

// Stacked A, B, A they form a three-row checker band.
inline constexpr std::string_view CheckerLineA = View(checker::A);
inline constexpr std::string_view CheckerLineB = View(checker::B);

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

}  // namespace kit

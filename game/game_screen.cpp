/*
 * Draws the fixed frame of the game from edges and interiors built at compile time; the title and
 * the double line are put together on each call. DrawGameScreen sets a colour and then draws the
 * lines that share it, since a colour holds until the next setColor. Rows and columns stand here
 * as plain numbers, so a change to them must be matched in game/game_layout.h, which places the
 * words and counts inside this frame.
 */
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.h"
#include "game/game.h"
#include "kit/publisher_notice.h"
#include "kit/screen_lines.h"

namespace game {
namespace {

using kit::BottomEdge;
using kit::Inside;
using kit::ScreenLine;
using kit::TopEdge;
using kit::View;

constexpr std::size_t ScreenWidth = kit::LineWidth;
// From column 1 this leaves 2 to 38 inside, the layout's PanelFirstColumn to PanelLastColumn.
constexpr std::size_t PanelWidth = 39;
// From column 42 a box ends at 42 + 38 - 1 = 79.
constexpr std::size_t BoxWidth = 38;

// "KAVOR" at column 5 and the publisher's line ending at column 75, cut where it is long
// so that a space stays after the name.
std::string TitleLine() {
  constexpr std::string_view Name = "KAVOR";
  constexpr std::size_t NameAt = 4;
  constexpr std::size_t NoticeEnd = 75;
  const auto inside = Inside<ScreenWidth>();
  std::string line(inside.begin(), inside.end());
  // Five characters replace five, so the line keeps its width. The name fills indexes 4 to 8, and
  // the limit passed on next is 4 + 5 + 1 = 10, which counts in the space.
  line.replace(NameAt, Name.size(), Name);
  return kit::WithNoticeEndingAt(line, NoticeEnd, NameAt + Name.size() + 1);
}

constexpr auto HeaderTop = TopEdge<ScreenWidth>();
constexpr auto HeaderBottom = BottomEdge<ScreenWidth>();

constexpr auto PanelTop = TopEdge<PanelWidth>();
constexpr auto PanelInside = Inside<PanelWidth>();
// Drawn at rows 10 and 16, it parts the panel into rows 7-9, 11-15 and 17-19, whose middles are
// the layout's rows 8, 13 and 18.
constexpr auto PanelSeparator =
    kit::Rule<PanelWidth>(kit::box::TeeLeft, kit::box::SingleHorizontal, kit::box::TeeRight);
constexpr auto PanelBottom = BottomEdge<PanelWidth>();

constexpr auto BoxTop = TopEdge<BoxWidth>();
constexpr auto BoxInside = Inside<BoxWidth>();
constexpr auto BoxBottom = BottomEdge<BoxWidth>();

// Bright white on black: the German word, the answer and the right answer.
constexpr std::array<ScreenLine, 15> LeftPanel{{
    {6, 1, View(PanelTop)},
    {7, 1, View(PanelInside)},
    {8, 1, View(PanelInside)},
    {9, 1, View(PanelInside)},
    {10, 1, View(PanelSeparator)},
    {11, 1, View(PanelInside)},
    {12, 1, View(PanelInside)},
    {13, 1, View(PanelInside)},
    {14, 1, View(PanelInside)},
    {15, 1, View(PanelInside)},
    {16, 1, View(PanelSeparator)},
    {17, 1, View(PanelInside)},
    {18, 1, View(PanelInside)},
    {19, 1, View(PanelInside)},
    {20, 1, View(PanelBottom)},
}};

// Bright white on brown, interiors included, so the empty boxes show brown.
constexpr std::array<ScreenLine, 15> StatisticsAndTimeBoxes{{
    {6, 42, View(BoxTop)},
    {7, 42, View(BoxInside)},
    {8, 42, View(BoxInside)},
    {9, 42, View(BoxInside)},
    {10, 42, View(BoxInside)},
    {11, 42, View(BoxInside)},
    {12, 42, View(BoxInside)},
    {13, 42, View(BoxInside)},
    {14, 42, View(BoxInside)},
    {15, 42, View(BoxBottom)},
    {16, 42, View(BoxTop)},
    {17, 42, View(BoxInside)},
    {18, 42, View(BoxInside)},
    {19, 42, View(BoxInside)},
    {20, 42, View(BoxBottom)},
}};

}  // namespace

void DrawGameScreen() {
  const std::string title = TitleLine();
  const std::array<ScreenLine, 3> headerBar{{
      {2, 1, View(HeaderTop)},
      {3, 1, title},
      {4, 1, View(HeaderBottom)},
  }};
  const std::string doubleLine(ScreenWidth, kit::box::Horizontal);
  console::setColor(7, 0);
  console::clearScreen();
  console::setColor(14, 1);
  kit::DrawLines(headerBar);
  console::setColor(15, 0);
  kit::DrawLines(LeftPanel);
  console::setColor(15, 6);
  kit::DrawLines(StatisticsAndTimeBoxes);
  // Leaves the brown of the boxes, which would otherwise carry over into the double lines.
  console::setColor(15, 0);
  // Rows 22 and 24 enclose the score bar's row 23, which stays empty here.
  console::locate(22, 1, false);
  console::print(doubleLine);
  console::locate(24, 1, false);
  console::print(doubleLine);
}

}  // namespace game

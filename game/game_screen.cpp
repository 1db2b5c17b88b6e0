#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.h"
#include "game/game.h"
#include "shell/publisher_notice.h"

namespace game {
namespace {

constexpr std::size_t ScreenWidth = 79;
constexpr std::size_t PanelWidth = 39;
constexpr std::size_t BoxWidth = 38;

// One line of the frame: an end character, the same character repeated, another end.
template <std::size_t Width>
constexpr std::array<char, Width> Rule(char left, char fill, char right) {
  std::array<char, Width> line{};
  line.fill(fill);
  line.front() = left;
  line.back() = right;
  return line;
}

// "KAVOR" at column 5 and the publisher's line ending at column 75. That line is set
// elsewhere, so a shorter one is moved right and a longer one is cut to keep a space
// after the name.
constexpr std::array<char, ScreenWidth> TitleLine() {
  constexpr std::string_view Name = "KAVOR";
  constexpr std::string_view Gap = "  ";
  constexpr std::size_t NoticeEnd = 75;
  constexpr std::size_t NoticeRoom = NoticeEnd - (5 + Name.size());
  std::array<char, ScreenWidth> line = Rule<ScreenWidth>('\xBA', ' ', '\xBA');
  std::copy(Name.begin(), Name.end(), line.begin() + 4);
  const std::string_view parts[] = {shell::PublisherNotice.first, Gap,
                                    shell::PublisherNotice.second};
  std::size_t length = 0;
  for (std::string_view part : parts) length += part.size();
  length = std::min(length, NoticeRoom);
  std::size_t at = NoticeEnd - length;
  for (std::string_view part : parts) {
    for (char c : part) {
      if (at < NoticeEnd) line[at++] = c;
    }
  }
  return line;
}

template <std::size_t Width>
constexpr std::string_view View(const std::array<char, Width>& line) {
  return {line.data(), line.size()};
}

constexpr auto HeaderTop = Rule<ScreenWidth>('\xC9', '\xCD', '\xBB');
constexpr auto HeaderTitle = TitleLine();
constexpr auto HeaderBottom = Rule<ScreenWidth>('\xC8', '\xCD', '\xBC');

constexpr auto PanelTop = Rule<PanelWidth>('\xC9', '\xCD', '\xBB');
constexpr auto PanelInside = Rule<PanelWidth>('\xBA', ' ', '\xBA');
constexpr auto PanelSeparator = Rule<PanelWidth>('\xC7', '\xC4', '\xB6');
constexpr auto PanelBottom = Rule<PanelWidth>('\xC8', '\xCD', '\xBC');

constexpr auto BoxTop = Rule<BoxWidth>('\xC9', '\xCD', '\xBB');
constexpr auto BoxInside = Rule<BoxWidth>('\xBA', ' ', '\xBA');
constexpr auto BoxBottom = Rule<BoxWidth>('\xC8', '\xCD', '\xBC');

struct FrameLine {
  int row;
  int column;
  std::string_view text;
};

// Yellow on blue.
constexpr std::array<FrameLine, 3> HeaderBar{{
    {2, 1, View(HeaderTop)},
    {3, 1, View(HeaderTitle)},
    {4, 1, View(HeaderBottom)},
}};

// Bright white on black: the German word, the answer and the right answer.
constexpr std::array<FrameLine, 15> LeftPanel{{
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
constexpr std::array<FrameLine, 15> StatisticsAndTimeBoxes{{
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

template <std::size_t Count>
void DrawFrameLines(const std::array<FrameLine, Count>& lines) {
  for (const FrameLine& line : lines) {
    console::locate(line.row, line.column, false);
    console::print(line.text);
  }
}

}  // namespace

void DrawGameScreen() {
  const std::string doubleLine(ScreenWidth, '\xCD');
  console::setColor(7, 0);
  console::clearScreen();
  console::setColor(14, 1);
  DrawFrameLines(HeaderBar);
  console::setColor(15, 0);
  DrawFrameLines(LeftPanel);
  console::setColor(15, 6);
  DrawFrameLines(StatisticsAndTimeBoxes);
  console::setColor(15, 0);
  console::locate(22, 1, false);
  console::print(doubleLine);
  console::locate(24, 1, false);
  console::print(doubleLine);
}

}  // namespace game

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "console/console.h"
#include "kit/screen_lines.h"
#include "shell/program.h"
#include "shell/screens.h"

namespace shell {
namespace {

using kit::LineWidth;
using kit::ScreenLine;

constexpr std::string_view EscKey = "\x1B";

// Bright white on black; the pairs go on the rows between.
constexpr ScreenLine MissedTitle{6, 5, "GEMIST IN DIT SPEL, MET HET GOEDE ANTWOORD"};
constexpr ScreenLine BackText{24, 2, "Esc. "};
constexpr ScreenLine BackLabel{24, 7, "Terug naar hoofdmenu"};
constexpr std::string_view MoreText = "... en nog ";
constexpr int FirstPairRow = 8;
constexpr int LastPairRow = 20;
constexpr int ShownColumn = 5;
constexpr int AnswerColumn = 42;  // past the longest side of a list (34) and a gap

}  // namespace

void ShowMissedPairs(const std::vector<vocabulary::WordPair>& missed) {
  if (missed.empty()) return;
  console::setColor(7, 0);
  console::clearScreen();
  console::setColor(15, 0);
  kit::DrawLines({&MissedTitle, 1});
  const auto rows = static_cast<std::size_t>(LastPairRow - FirstPairRow + 1);
  // Where they do not all fit, the last row says how many more there are.
  const std::size_t shown = missed.size() <= rows ? missed.size() : rows - 1;
  for (std::size_t i = 0; i < shown; ++i) {
    const int row = FirstPairRow + static_cast<int>(i);
    console::setColor(15, 0);
    console::locate(row, ShownColumn, false);
    console::print(missed[i].shown);
    console::setColor(14, 0);
    console::locate(row, AnswerColumn, false);
    console::print(missed[i].answer);
  }
  if (shown < missed.size()) {
    console::setColor(7, 0);
    console::locate(LastPairRow, ShownColumn, false);
    console::print(std::string(MoreText) + std::to_string(missed.size() - shown));
  }
  console::setColor(15, 0);
  kit::DrawLines({&BackText, 1});
  console::setColor(7, 0);
  kit::DrawLines({&BackLabel, 1});

  // Keys typed during the game's end are no answer to this screen.
  while (!console::readKey().empty()) {
  }
  for (;;) {
    const std::string key = console::readKey();
    if (key == EscKey) return;
    if (!key.empty()) Beep();
  }
}

}  // namespace shell

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "console/console.h"
#include "game/game.h"
#include "kit/checker_bands.h"
#include "kit/publisher_notice.h"
#include "kit/screen_lines.h"
#include "shell/program.h"
#include "shell/screens.h"

namespace shell {
namespace {

using kit::LineWidth;
using kit::ScreenLine;

constexpr std::string_view ProgramName = "KAVOR";

// Bright white on black, over the blanked rows 5-20.
constexpr std::array<ScreenLine, 5> MenuTexts{{
    {9, 34, "HOOFDMENU"},
    {12, 28, "1. Kavor woordenspel spelen"},
    {13, 28, "2. Instrukties"},
    {14, 28, "9. Einde programma"},
    {17, 32, "Maak Uw keuze"},
}};

// Free rows of the blanked ones, under "Maak Uw keuze": one for each line of a note.
constexpr int NoteRow = 19;
constexpr int NoteRows = 2;

// "KAVOR" on the left and the publisher's line flush right. The publisher's line is set
// elsewhere, so a long one is cut, keeping one space after the name.
std::string MenuHeader() {
  std::string header(LineWidth, ' ');
  header.replace(0, ProgramName.size(), ProgramName);
  return kit::WithNoticeEndingAt(header, LineWidth, ProgramName.size() + 1);
}

bool IsChoice(const std::string& key) {
  return key == "1" || key == "2" || key == "9";
}

}  // namespace

void MainMenu() {
  MainMenu([] { game::PlayGame(); });
}

void MainMenu(const std::function<void()>& playGame, const std::function<std::string()>& note) {
  const std::string header = MenuHeader();
  const std::string blankLine(LineWidth, ' ');
  std::string key;
  for (;;) {
    // No clearing: on the first pass the title's checker bands become the menu's frame.
    console::setColor(7, 0);
    console::locate(1, 1, false);
    console::print(header);
    console::setColor(15, 0);
    for (int row = 5; row <= 20; ++row) {
      console::locate(row, 1, false);
      console::print(blankLine);
    }
    console::locate(24, 2, false);
    console::print(blankLine.substr(0, LineWidth - 1));
    kit::DrawLines(MenuTexts);
    if (note) {
      const std::string text = note();
      std::size_t at = 0;
      for (int row = NoteRow; row < NoteRow + NoteRows && at <= text.size(); ++row) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line =
            text.substr(at, std::min(end - at, static_cast<std::size_t>(LineWidth)));
        console::setColor(row == NoteRow ? 7 : 14, 0);
        console::locate(row, static_cast<int>((LineWidth - line.size()) / 2) + 1, false);
        console::print(line);
        at = end + 1;
      }
    }

    // The tail of a game or of the instructions is not a menu choice.
    while (!console::readKey().empty()) {
    }
    key.clear();
    while (!IsChoice(key)) {
      key = console::readKey();
      if (!key.empty() && !IsChoice(key)) {
        Beep();
        key.clear();
      }
    }

    if (key == "1") {
      playGame();
      console::setColor(7, 0);
      console::clearScreen();
      console::locate(1, 1, false);
      console::print(header);
      console::setColor(12, 0);
      kit::DrawLines(kit::TopCheckerBand);
      kit::DrawLines(kit::BottomCheckerBand);
    } else if (key == "2") {
      ShowInstructions();
    } else {
      return;
    }
  }
}

}  // namespace shell

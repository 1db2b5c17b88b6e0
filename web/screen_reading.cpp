#include "web/screen_reading.h"

#include <string_view>

#include "console/cp437.h"

namespace console {
namespace {

bool shows(const Screen& screen, int row, int column, std::string_view text) {
  for (char c : text) {
    if (column > Columns || screen.at(row, column++).ch != static_cast<unsigned char>(c)) {
      return false;
    }
  }
  return true;
}

}  // namespace

Showing whatShows(const Screen& screen) {
  if (shows(screen, 8, 52, "Woorden.....: ")) {
    return shows(screen, 25, 34, "Druk op ESCAPE") ? Showing::gameOver : Showing::game;
  }
  // The instructions are drawn over the menu.
  if (shows(screen, 6, 5, "INSTRUKTIES")) return Showing::instructions;
  if (shows(screen, 9, 34, "HOOFDMENU")) return Showing::menu;
  if (shows(screen, 15, 26, "Druk op een willekeurige toets")) return Showing::title;
  return Showing::other;
}

std::string textAt(const Screen& screen, int row, int firstColumn, int lastColumn) {
  std::string text;
  for (int column = firstColumn; column <= lastColumn; ++column) {
    text += glyphOf(screen.at(row, column).ch);
  }
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace console

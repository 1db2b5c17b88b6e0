/*
 * Keeps the cell grid and moves the cursor through it. Text goes from print through put, which
 * wraps by way of newLine, and that scrolls from the bottom row. The public changing calls other
 * than setColor raise the version.
 */
#include "console/screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace console {

Screen::Screen() {
  // The member defaults are already set, so the cells start with attribute 0x07.
  clear();
}

std::string Screen::textAt(int row, int firstColumn, int lastColumn) const {
  std::string text;
  for (int column = std::max(firstColumn, 1); column <= std::min(lastColumn, Columns); ++column) {
    text += static_cast<char>(at(row, column).ch);
  }
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  // For "  AB " first is 2 and the last non-space 3, giving 3 - 2 + 1 = 2 characters.
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool Screen::shows(int row, int column, std::string_view text) const {
  // Three characters from column 78 just fit: 77 + 3 = 80.
  if (column < 1 || column - 1 + static_cast<int>(text.size()) > Columns) return false;
  for (char c : text) {
    if (at(row, column++).ch != static_cast<std::uint8_t>(c)) return false;
  }
  return true;
}

void Screen::setColor(int fg, int bg) {
  attr_ = attributeOf(fg, bg);
}

void Screen::clear() {
  // Blanks take the current colours, so setColor before clear chooses the background.
  for (auto& row : cells_) row.fill(Cell{' ', attr_});
  cursorRow_ = 1;
  cursorColumn_ = 1;
  ++version_;
}

void Screen::locate(int row, int column, bool cursorVisible) {
  cursorRow_ = std::clamp(row, 1, Rows);
  cursorColumn_ = std::clamp(column, 1, Columns);
  cursorVisible_ = cursorVisible;
  ++version_;
}

void Screen::print(std::string_view text) {
  for (char c : text) put(static_cast<std::uint8_t>(c));
  ++version_;
}

void Screen::newLine() {
  cursorColumn_ = 1;
  if (cursorRow_ == Rows) {
    scrollUp();
  } else {
    ++cursorRow_;
  }
  ++version_;
}

void Screen::put(std::uint8_t ch) {
  // Holds only after a write filled the last column of row 25; newLine then scrolls before the
  // character is stored.
  if (cursorColumn_ > Columns) newLine();
  cells_[cursorRow_ - 1][cursorColumn_ - 1] = Cell{ch, attr_};
  ++cursorColumn_;
  // The cursor may rest just past column 80; it wraps when the next character comes, so
  // a write that ends in column 80 of row 25 does not scroll the screen.
  if (cursorColumn_ > Columns) {
    if (cursorRow_ < Rows) {
      cursorColumn_ = 1;
      ++cursorRow_;
    }
  }
}

void Screen::scrollUp() {
  // Row 1 is lost, and the bottom row is blanked afterwards.
  std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
  cells_.back().fill(Cell{' ', attr_});
}

std::string formatNumber3(double value) {
  // Halves upward: 12.5 gives 13 and -0.5 gives 0.
  const long rounded = static_cast<long>(std::floor(value + 0.5));
  char text[32];
  // Three is a minimum width: 5 gives "  5", while 1234 keeps its four digits.
  std::snprintf(text, sizeof text, "%3ld", rounded);
  return text;
}

}  // namespace console

// For the tests of whole screens: an expected screen as an image, and a cell-by-cell
// comparison with the real one that names the differing cells.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>

#include "console/screen.h"

namespace screen_test {

using console::attributeOf;
using console::Cell;

// Foreground first, then background, in the numbering that Screen::setColor takes. A foreground of
// 16 or more blinks: 31 is 15 + 16, and Describe() adds the 16 back when it prints a cell.
inline constexpr std::uint8_t Grey = attributeOf(7, 0);
inline constexpr std::uint8_t White = attributeOf(15, 0);
inline constexpr std::uint8_t YellowOnBlue = attributeOf(14, 1);
inline constexpr std::uint8_t WhiteOnBrown = attributeOf(15, 6);
inline constexpr std::uint8_t BlackOnGrey = attributeOf(0, 7);
inline constexpr std::uint8_t Green = attributeOf(10, 0);
inline constexpr std::uint8_t LightRed = attributeOf(12, 0);
inline constexpr std::uint8_t BlinkingWhite = attributeOf(31, 0);

// The score bar's two characters: dark shade where it is filled, light shade where it is empty.
inline constexpr std::uint8_t FilledCell = 0xB2;
inline constexpr std::uint8_t ShadedCell = 0xB0;

inline const std::string Esc = "\x1B";

// Rows and columns count from 1, as on console::Screen, so a test can use the same numbers for
// both.
class ScreenImage {
 public:
  // A screen just cleared in light grey on black.
  ScreenImage() {
    for (auto& row : cells_) row.fill(Cell{' ', Grey});
  }

  // Copies cell by cell, so the image keeps this moment's contents while the screen goes on
  // changing.
  static ScreenImage Of(const console::Screen& screen) {
    ScreenImage image;
    for (int row = 1; row <= console::Rows; ++row) {
      for (int column = 1; column <= console::Columns; ++column) {
        image.at(row, column) = screen.at(row, column);
      }
    }
    return image;
  }

  // Row 1, column 1 is cells_[0][0]. Nothing checks the range, here or in the methods that write
  // through it.
  Cell& at(int row, int column) { return cells_[row - 1][column - 1]; }
  const Cell& at(int row, int column) const { return cells_[row - 1][column - 1]; }

  // One byte fills one cell, and text does not wrap: it must end by the last column.
  void put(int row, int column, std::string_view text, std::uint8_t attr) {
    for (char c : text) at(row, column++) = Cell{static_cast<std::uint8_t>(c), attr};
  }
  // `lastColumn` is the end column the layout gives for the text: a mistyped copy of a
  // text in a test fails here rather than as a puzzling screen difference.
  void put(int row, int column, std::string_view text, std::uint8_t attr, int lastColumn) {
    // Five characters at column 16 must give 20. A mismatch fails the test but does not stop it;
    // the text is still written.
    EXPECT_EQ(column + static_cast<int>(text.size()) - 1, lastColumn)
        << "text at row " << row << " column " << column << ": \"" << text << "\"";
    put(row, column, text, attr);
  }
  void fill(int row, int column, int count, std::uint8_t attr, std::uint8_t ch = ' ') {
    for (int i = 0; i < count; ++i) at(row, column + i) = Cell{ch, attr};
  }
  // A box line: `left`, `count - 2` times `middle`, `right`.
  void rule(int row, int column, int count, std::uint8_t attr, std::uint8_t left,
            std::uint8_t middle, std::uint8_t right) {
    // The middle goes over the full width first, then the ends replace only the character and keep
    // `attr`. `count` must be at least 1; at 1, `right` overwrites `left`.
    fill(row, column, count, attr, middle);
    at(row, column).ch = left;
    at(row, column + count - 1).ch = right;
  }

 private:
  std::array<std::array<Cell, console::Columns>, console::Rows> cells_;
};

inline std::string Describe(const Cell& cell) {
  char text[48];
  const int fg = console::foregroundOf(cell.attr) + (console::blinks(cell.attr) ? 16 : 0);
  const int bg = console::backgroundOf(cell.attr);
  if (cell.ch >= 0x20 && cell.ch < 0x7F) {
    std::snprintf(text, sizeof text, "'%c' %d on %d", cell.ch, fg, bg);
  } else {
    std::snprintf(text, sizeof text, "0x%02X %d on %d", cell.ch, fg, bg);
  }
  return text;
}

inline ::testing::AssertionResult SameScreen(const ScreenImage& expected,
                                             const console::Screen& actual) {
  constexpr int Shown = 30;
  std::ostringstream cells;
  int differing = 0;
  for (int row = 1; row <= console::Rows; ++row) {
    for (int column = 1; column <= console::Columns; ++column) {
      const Cell& want = expected.at(row, column);
      const Cell& got = actual.at(row, column);
      if (want == got) continue;
      // Counts past the limit too, so the failure message gives the full total while listing only
      // the first 30 cells.
      if (++differing <= Shown) {
        cells << "\n  row " << row << " column " << column << ": expected " << Describe(want)
              << ", actual " << Describe(got);
      }
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  if (differing > Shown) cells << "\n  ...";
  return ::testing::AssertionFailure() << differing << " cells differ:" << cells.str();
}

}  // namespace screen_test

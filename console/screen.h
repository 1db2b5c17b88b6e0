// The 25x80 text screen: cells, current colours and cursor. Every backend only presents it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

inline constexpr int Rows = 25;
inline constexpr int Columns = 80;

// Attribute byte: foreground 0-15 in bits 0-3, background 0-7 in bits 4-6, blink in bit 7.
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Foreground 16-31 is foreground - 16, blinking.
constexpr std::uint8_t attributeOf(int fg, int bg) {
  return static_cast<std::uint8_t>((fg & 0x0F) | ((bg & 0x07) << 4) | ((fg & 0x10) << 3));
}
constexpr int foregroundOf(std::uint8_t attr) {
  return attr & 0x0F;
}
constexpr int backgroundOf(std::uint8_t attr) {
  return (attr >> 4) & 0x07;
}
constexpr bool blinks(std::uint8_t attr) {
  return (attr & 0x80) != 0;
}

class Screen {
 public:
  Screen();

  // Positions count from 1, row first.
  const Cell& at(int row, int column) const { return cells_[row - 1][column - 1]; }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  bool cursorVisible() const { return cursorVisible_; }
  std::uint8_t attribute() const { return attr_; }
  // The characters (code page 437) from firstColumn to lastColumn of one row, without the
  // spaces at either end. Columns outside the screen are not read.
  std::string textAt(int row, int firstColumn, int lastColumn) const;
  // Whether the row shows exactly this text from the column on.
  bool shows(int row, int column, std::string_view text) const;

  void setColor(int fg, int bg);
  void clear();
  // Pre: 1 <= row <= 25, 1 <= column <= 80; out-of-range values are clamped.
  void locate(int row, int column, bool cursorVisible);
  // Writes at the cursor and moves it on; past column 80 it wraps, past row 25 it scrolls.
  void print(std::string_view text);
  void newLine();

  // Counts every change, so a presenter can tell cheaply whether anything is new.
  std::uint64_t version() const { return version_; }

 private:
  void put(std::uint8_t ch);
  void scrollUp();

  std::array<std::array<Cell, Columns>, Rows> cells_;
  std::uint8_t attr_ = 0x07;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = true;
  std::uint64_t version_ = 0;
};

// A value rounded to an integer (halves upward) and right-aligned in three columns.
std::string formatNumber3(double value);

}  // namespace console

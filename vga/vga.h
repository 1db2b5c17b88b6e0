// The look of the VGA text mode that every picture of the screen copies: the 9x16 cell,
// the sixteen colours, and the glyphs that are drawn as shapes rather than as text.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace console::vga {

inline constexpr int CellWidth = 9;
inline constexpr int CellHeight = 16;
// The font's baseline: four of the sixteen scan lines lie below it.
inline constexpr int Baseline = 12;
// The cursor: scan lines 14 and 15.
inline constexpr int CursorTop = 14;
inline constexpr int CursorHeight = 2;
// Blinking at 70 frames a second: text changes every 32 frames, the cursor every 16.
inline constexpr double TextBlinkSeconds = 32 / 70.0;
inline constexpr double CursorBlinkSeconds = 16 / 70.0;

// At 15 pixels the advance of these fonts is 9, one cell, so text lines up in the cells.
inline constexpr std::string_view FontFamily =
    "'DejaVu Sans Mono','Liberation Mono',Consolas,'Courier New',monospace";
inline constexpr int FontSize = 15;

inline constexpr std::array<std::string_view, 16> Palette{
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

struct Rect {
  int x, y, width, height;
};

// Shade patterns on a 4x2 tile, as runs of set pixels: x, y, width.
struct PixelRun {
  int x, y, width;
};
const std::array<std::vector<PixelRun>, 3>& shadeTiles();

// Drawn as shapes, not text, so that lines join across cells and shades tile whatever
// the font: the box-drawing range, the shades and the block elements.
constexpr bool isDrawn(std::uint8_t ch) {
  return ch >= 0xB0 && ch <= 0xDF;
}

// 1-3 for the shades 0xB0-0xB2, else 0.
constexpr int shadeOf(std::uint8_t ch) {
  return ch >= 0xB0 && ch <= 0xB2 ? ch - 0xAF : 0;
}

// The arms of a box-drawing glyph (0xB3-0xDA): up, down, left, right; 0 none, 1 single,
// 2 double.
struct Arms {
  int up, down, left, right;
};
Arms armsOf(std::uint8_t ch);

// The lines of a box-drawing glyph in the cell at (x0, y0).
void addBoxLines(std::vector<Rect>& rects, int x0, int y0, const Arms& a);
// A block element (0xDB-0xDF) in the cell at (x0, y0).
void addBlock(std::vector<Rect>& rects, int x0, int y0, std::uint8_t ch);

// The accented capitals of the code page: Ä Å É Ö Ü Ñ, whose mark a browser's font sets
// above the cell, and Ç. The PC's font squeezes them to fit, and at a small size a squeezed
// capital reads as a small letter; a font's cedilla there is too faint to see. They are
// drawn as their plain capital, as tall as any other, with the mark as rectangles in the
// padding the font leaves above its capitals (under the baseline for the cedilla): x and
// width on the cell's CellWidth columns, y and height on AccentRows rows that the picture
// fits to that padding. (Æ has no mark and fits the cell as it is.)
inline constexpr int AccentRows = 2;
struct Accented {
  std::uint8_t ch;
  char letter;
  bool below;
  std::span<const Rect> mark;
};
const std::array<Accented, 7>& accentedCapitals();

// Every set pixel of a drawn glyph as rectangles in a cell at the origin, shades tiled;
// nothing for other glyphs.
std::vector<Rect> glyphShape(std::uint8_t ch);

}  // namespace console::vga

#include "console/screen_svg.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "console/cp437.h"

namespace console {
namespace {

constexpr int CellWidth = 9;
constexpr int CellHeight = 16;
// The VGA font's baseline: four of the sixteen scan lines lie below it.
constexpr int Baseline = 12;
// The VGA cursor: scan lines 14 and 15.
constexpr int CursorTop = 14;
constexpr int CursorHeight = 2;

constexpr std::array<std::string_view, 16> Palette{
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

// Blinking as on the VGA at 70 frames a second: text every 32 frames, the cursor every 16.
constexpr std::string_view Head =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" height=\"400\" "
    "viewBox=\"0 0 720 400\">\n"
    "<style>.blink{animation:blink .46s step-end infinite}"
    ".cursor{animation:blink .23s step-end infinite}"
    "@keyframes blink{50%{opacity:0}}</style>\n";
// At 15 pixels the advance of these fonts is 9, one cell, so the text lines up even where
// a renderer ignores the per-glyph x positions.
constexpr std::string_view TextGroup =
    "<g font-family=\"'DejaVu Sans Mono','Liberation Mono',Consolas,'Courier New',monospace\" "
    "font-size=\"15\">\n";

// Shade patterns on a 4x2 tile, as runs of set pixels: x, y, width.
struct PixelRun {
  int x, y, width;
};
const std::array<std::vector<PixelRun>, 3> ShadeTiles{{
    {{0, 0, 1}, {2, 1, 1}},                        // 0xB0, a quarter
    {{0, 0, 1}, {2, 0, 1}, {1, 1, 1}, {3, 1, 1}},  // 0xB1, half
    {{1, 0, 3}, {0, 1, 2}, {3, 1, 1}},             // 0xB2, three quarters
}};

struct Rect {
  int x, y, width, height;
};

// Drawn as shapes, not text, so that lines join across cells and shades tile whatever
// the font: the box-drawing range, the shades and the block elements.
bool isDrawn(std::uint8_t ch) {
  return ch >= 0xB0 && ch <= 0xDF;
}

// Cells whose glyph leaves the cell empty.
bool isBlank(std::uint8_t ch) {
  return ch == 0x00 || ch == ' ' || ch == 0xFF;
}

int shadeOf(std::uint8_t ch) {
  return ch <= 0xB2 ? ch - 0xAF : 0;
}

// The arms of a box-drawing glyph: up, down, left, right; 0 none, 1 single, 2 double.
struct Arms {
  int up, down, left, right;
};
Arms armsOf(std::uint8_t ch) {
  // clang-format off
  static constexpr std::array<std::string_view, 0xDA - 0xB3 + 1> Table{
      "1100", "1110", "1120", "2210", "0210", "0120", "2220", "2200",  // B3 │ ┤ ╡ ╢ ╖ ╕ ╣ ║
      "0220", "2020", "2010", "1020", "0110",                          // BB ╗ ╝ ╜ ╛ ┐
      "1001", "1011", "0111", "1101", "0011", "1111", "1102", "2201",  // C0 └ ┴ ┬ ├ ─ ┼ ╞ ╟
      "2002", "0202", "2022", "0222", "2202", "0022", "2222", "1022",  // C8 ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
      "2011", "0122", "0211", "2001", "1002", "0102", "0201", "2211",  // D0 ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫
      "1122", "1010", "0101",                                          // D8 ╪ ┘ ┌
  };
  // clang-format on
  const std::string_view arms = Table[ch - 0xB3];
  return {arms[0] - '0', arms[1] - '0', arms[2] - '0', arms[3] - '0'};
}

// Box lines in pixels: single lines through the centre of the 9x16 cell, double lines two
// pixels either side. Where lines meet, each stops at the line it joins, so corners, tees
// and crossings come out as in the character ROM.
void addBoxLines(std::vector<Rect>& rects, int x0, int y0, const Arms& a) {
  const int cx = x0 + 4;
  const int cy = y0 + 8;
  const int right = x0 + CellWidth - 1;
  const int bottom = y0 + CellHeight - 1;
  const auto horizontal = [&](int y, int from, int to) {
    rects.push_back({from, y, to - from + 1, 1});
  };
  const auto vertical = [&](int x, int from, int to) {
    rects.push_back({x, from, 1, to - from + 1});
  };
  const bool doubleVertical = a.up == 2 || a.down == 2;
  const bool doubleHorizontal = a.left == 2 || a.right == 2;

  // Where one of an arm's double lines starts, counted from the centre away from the arm
  // (negative: back past it). `near` is the crossing arm on that line's side, `far` the
  // crossing arm on the other side, `across` the arm opposite. It stops at the outer line
  // of a double neighbour, meets a single one at the centre, runs on into an opposite arm,
  // and at an outer corner reaches back to the far line.
  const auto doubleEnd = [](int near, int across, int far) {
    if (near == 2) return 2;
    if (near == 1 || across > 0) return 0;
    return far == 2 ? -2 : 0;
  };
  // A single line meeting a double one: through the pair, to the nearer line of a tee, or
  // to the farther line of a corner.
  const auto singleEnd = [](bool crossingDouble, int across, bool bothSides) {
    if (!crossingDouble || across > 0) return 0;
    return bothSides ? 2 : -2;
  };

  if (a.right == 1) {
    horizontal(cy, cx + singleEnd(doubleVertical, a.left, a.up == 2 && a.down == 2), right);
  } else if (a.right == 2) {
    horizontal(cy - 2, cx + doubleEnd(a.up, a.left, a.down), right);
    horizontal(cy + 2, cx + doubleEnd(a.down, a.left, a.up), right);
  }
  if (a.left == 1) {
    horizontal(cy, x0, cx - singleEnd(doubleVertical, a.right, a.up == 2 && a.down == 2));
  } else if (a.left == 2) {
    horizontal(cy - 2, x0, cx - doubleEnd(a.up, a.right, a.down));
    horizontal(cy + 2, x0, cx - doubleEnd(a.down, a.right, a.up));
  }
  if (a.down == 1) {
    vertical(cx, cy + singleEnd(doubleHorizontal, a.up, a.left == 2 && a.right == 2), bottom);
  } else if (a.down == 2) {
    vertical(cx - 2, cy + doubleEnd(a.left, a.up, a.right), bottom);
    vertical(cx + 2, cy + doubleEnd(a.right, a.up, a.left), bottom);
  }
  if (a.up == 1) {
    vertical(cx, y0, cy - singleEnd(doubleHorizontal, a.down, a.left == 2 && a.right == 2));
  } else if (a.up == 2) {
    vertical(cx - 2, y0, cy - doubleEnd(a.left, a.down, a.right));
    vertical(cx + 2, y0, cy - doubleEnd(a.right, a.down, a.left));
  }
}

void addBlock(std::vector<Rect>& rects, int x0, int y0, std::uint8_t ch) {
  switch (ch) {
    case 0xDB:
      rects.push_back({x0, y0, CellWidth, CellHeight});
      break;
    case 0xDC:
      rects.push_back({x0, y0 + CellHeight / 2, CellWidth, CellHeight / 2});
      break;
    case 0xDD:
      rects.push_back({x0, y0, 4, CellHeight});
      break;
    case 0xDE:
      rects.push_back({x0 + 4, y0, CellWidth - 4, CellHeight});
      break;
    case 0xDF:
      rects.push_back({x0, y0, CellWidth, CellHeight / 2});
      break;
  }
}

// Joins rectangles that touch along a whole side, first along rows, then down columns,
// so that a rule or a frame's side becomes one rectangle.
std::vector<Rect> merged(std::vector<Rect> rects) {
  const auto join = [](std::vector<Rect>& list, auto key, auto touches, auto grow) {
    std::sort(list.begin(), list.end(),
              [&](const Rect& p, const Rect& q) { return key(p) < key(q); });
    std::vector<Rect> out;
    for (const Rect& r : list) {
      if (!out.empty() && touches(out.back(), r)) {
        grow(out.back(), r);
      } else {
        out.push_back(r);
      }
    }
    list = std::move(out);
  };
  join(
      rects, [](const Rect& r) { return std::tuple(r.y, r.height, r.x, r.width); },
      [](const Rect& p, const Rect& q) {
        return p.y == q.y && p.height == q.height && q.x <= p.x + p.width;
      },
      [](Rect& p, const Rect& q) { p.width = std::max(p.x + p.width, q.x + q.width) - p.x; });
  join(
      rects, [](const Rect& r) { return std::tuple(r.x, r.width, r.y, r.height); },
      [](const Rect& p, const Rect& q) {
        return p.x == q.x && p.width == q.width && q.y <= p.y + p.height;
      },
      [](Rect& p, const Rect& q) { p.height = std::max(p.y + p.height, q.y + q.height) - p.y; });
  return rects;
}

std::string pathData(const std::vector<Rect>& rects) {
  std::string d;
  for (const Rect& r : rects) {
    d += 'M' + std::to_string(r.x) + ' ' + std::to_string(r.y) + 'h' + std::to_string(r.width) +
         'v' + std::to_string(r.height) + "h-" + std::to_string(r.width) + 'z';
  }
  return d;
}

void appendGlyph(std::string& out, std::uint8_t ch) {
  switch (ch) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    default:
      out += glyphOf(ch);
  }
}

void appendRect(std::string& out, const Rect& r, std::string_view fill,
                std::string_view cssClass = {}) {
  out += "<rect";
  if (!cssClass.empty()) {
    out += " class=\"";
    out += cssClass;
    out += '"';
  }
  out += " x=\"" + std::to_string(r.x) + "\" y=\"" + std::to_string(r.y) + "\" width=\"" +
         std::to_string(r.width) + "\" height=\"" + std::to_string(r.height) + "\" fill=\"";
  out += fill;
  out += "\"/>\n";
}

// The background most cells have (the lowest on a tie) fills the whole picture, so that
// only the other runs need a rectangle of their own.
int commonBackground(const Screen& screen) {
  std::array<int, 8> counts{};
  for (int row = 1; row <= Rows; ++row) {
    for (int column = 1; column <= Columns; ++column) {
      ++counts[backgroundOf(screen.at(row, column).attr)];
    }
  }
  int common = 0;
  for (int bg = 1; bg < 8; ++bg) {
    if (counts[bg] > counts[common]) common = bg;
  }
  return common;
}

void appendBackgrounds(std::string& out, const Screen& screen) {
  const int common = commonBackground(screen);
  appendRect(out, {0, 0, Columns * CellWidth, Rows * CellHeight}, Palette[common]);
  for (int row = 1; row <= Rows; ++row) {
    int column = 1;
    while (column <= Columns) {
      const int bg = backgroundOf(screen.at(row, column).attr);
      int end = column;
      while (end + 1 <= Columns && backgroundOf(screen.at(row, end + 1).attr) == bg) ++end;
      if (bg != common) {
        appendRect(out,
                   {(column - 1) * CellWidth, (row - 1) * CellHeight,
                    (end - column + 1) * CellWidth, CellHeight},
                   Palette[bg]);
      }
      column = end + 1;
    }
  }
}

std::string shadeId(int shade, int fg) {
  return "shade" + std::to_string(shade) + "-" + std::to_string(fg);
}

// One path for each colour of lines and blocks, and for each shade in each colour.
void appendDrawnGlyphs(std::string& out, const Screen& screen) {
  // shade (0 for solid), foreground, blinking
  std::map<std::tuple<int, int, bool>, std::vector<Rect>> shapes;
  for (int row = 1; row <= Rows; ++row) {
    for (int column = 1; column <= Columns; ++column) {
      const Cell& cell = screen.at(row, column);
      if (!isDrawn(cell.ch)) continue;
      const int x0 = (column - 1) * CellWidth;
      const int y0 = (row - 1) * CellHeight;
      const int shade = shadeOf(cell.ch);
      auto& rects = shapes[{shade, foregroundOf(cell.attr), blinks(cell.attr)}];
      if (shade != 0) {
        rects.push_back({x0, y0, CellWidth, CellHeight});
      } else if (cell.ch <= 0xDA) {
        addBoxLines(rects, x0, y0, armsOf(cell.ch));
      } else {
        addBlock(rects, x0, y0, cell.ch);
      }
    }
  }

  std::string patterns;
  std::set<std::pair<int, int>> defined;
  for (const auto& [key, rects] : shapes) {
    const auto [shade, fg, blinking] = key;
    if (shade == 0 || !defined.insert({shade, fg}).second) continue;
    std::vector<Rect> tile;
    for (const PixelRun& run : ShadeTiles[shade - 1]) tile.push_back({run.x, run.y, run.width, 1});
    patterns += "<pattern id=\"" + shadeId(shade, fg) +
                "\" width=\"4\" height=\"2\" patternUnits=\"userSpaceOnUse\"><path d=\"" +
                pathData(tile) + "\" fill=\"" + std::string(Palette[fg]) + "\"/></pattern>\n";
  }
  if (!patterns.empty()) out += "<defs>\n" + patterns + "</defs>\n";

  for (const auto& [key, rects] : shapes) {
    const auto [shade, fg, blinking] = key;
    out += "<path";
    if (blinking) out += " class=\"blink\"";
    out += " d=\"" + pathData(merged(rects)) + "\" fill=\"";
    out += shade == 0 ? std::string(Palette[fg]) : "url(#" + shadeId(shade, fg) + ")";
    out += "\"/>\n";
  }
}

// A text run: the glyphs of one row that share colour and blinking, with single empty
// cells between them written as spaces; two empty cells end it. Every glyph gets its own
// x, so columns line up whatever the font's advance.
void appendTexts(std::string& out, const Screen& screen) {
  const auto isText = [](std::uint8_t ch) { return !isBlank(ch) && !isDrawn(ch); };
  for (int row = 1; row <= Rows; ++row) {
    int column = 1;
    while (column <= Columns) {
      if (!isText(screen.at(row, column).ch)) {
        ++column;
        continue;
      }
      const std::uint8_t attr = screen.at(row, column).attr;
      const int fg = foregroundOf(attr);
      const bool blinking = blinks(attr);
      const auto sameRun = [&](const Cell& cell) {
        return isText(cell.ch) && foregroundOf(cell.attr) == fg && blinks(cell.attr) == blinking;
      };
      std::string xs;
      std::string glyphs;
      for (;;) {
        if (!xs.empty()) xs += ' ';
        xs += std::to_string((column - 1) * CellWidth);
        appendGlyph(glyphs, screen.at(row, column).ch);
        ++column;
        if (column <= Columns && sameRun(screen.at(row, column))) continue;
        if (column + 1 <= Columns && !isText(screen.at(row, column).ch) &&
            sameRun(screen.at(row, column + 1))) {
          xs += ' ' + std::to_string((column - 1) * CellWidth);
          glyphs += ' ';
          ++column;
          continue;
        }
        break;
      }
      out += "<text";
      if (blinking) out += " class=\"blink\"";
      out += " x=\"" + xs + "\" y=\"" + std::to_string((row - 1) * CellHeight + Baseline) +
             "\" fill=\"";
      out += Palette[fg];
      out += "\">" + glyphs + "</text>\n";
    }
  }
}

}  // namespace

std::string renderSvg(const Screen& screen) {
  std::string out(Head);
  appendBackgrounds(out, screen);
  appendDrawnGlyphs(out, screen);
  out += TextGroup;
  appendTexts(out, screen);
  out += "</g>\n";
  // A cursor resting just past column 80 has no cell to stand under.
  if (screen.cursorVisible() && screen.cursorColumn() <= Columns) {
    const int row = screen.cursorRow();
    const int column = screen.cursorColumn();
    appendRect(
        out,
        {(column - 1) * CellWidth, (row - 1) * CellHeight + CursorTop, CellWidth, CursorHeight},
        Palette[foregroundOf(screen.at(row, column).attr)], "cursor");
  }
  out += "</svg>\n";
  return out;
}

}  // namespace console

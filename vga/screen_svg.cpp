/*
 * Turns a text-mode screen into an SVG document held in one string. The helpers append to that
 * string in painting order, since later SVG elements cover earlier ones: backgrounds, then lines,
 * blocks and shades as paths, then the remaining characters as text, and the cursor last. Rows and
 * columns count from 1 and pixels from 0, so a cell's corner is its column and row less one, times
 * the cell size. The screen is only read, and nothing is kept between calls.
 */
#include "vga/screen_svg.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "vga/vga.h"

namespace console {
namespace {

using namespace vga;

// Seconds with two decimals, as the pictures' style sheet gives them.
std::string Seconds(double seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", seconds);
  // Drops a leading zero, so 0.53 becomes .53 while 1.07 stays whole. The returned string copies
  // the characters before the local buffer goes.
  return text[0] == '0' ? text + 1 : text;
}

// The picture's size and its blinking, both from the text mode's look.
std::string Head() {
  const std::string width = std::to_string(Columns * CellWidth);
  const std::string height = std::to_string(Rows * CellHeight);
  // The icon tool searches the finished picture for the width, height and viewBox attributes
  // exactly as spelled and ordered here, with 720 and 400, and stops with an error if they differ.
  // In the style, step-end holds each keyframe until the next, so a blinking element shows for
  // half its period and is gone for the other half.
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
         "\" viewBox=\"0 0 " + width + " " + height + "\">\n" + "<style>.blink{animation:blink " +
         Seconds(TextBlinkSeconds) + "s step-end infinite}.cursor{animation:blink " +
         Seconds(CursorBlinkSeconds) +
         "s step-end infinite}@keyframes blink{50%{opacity:0}}</style>\n";
}

// Cells whose glyph leaves the cell empty.
bool isBlank(std::uint8_t ch) {
  return ch == 0x00 || ch == ' ' || ch == 0xFF;
}

// Joins rectangles that touch along a whole side, first along rows, then down columns,
// so that a rule or a frame's side becomes one rectangle.
std::vector<Rect> merged(std::vector<Rect> rects) {
  // Each rectangle is compared only with the last one put out, so the sort has to bring those that
  // can touch next to each other.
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
  // Equal bands come together from left to right: 9 by 2 at x 0 and the same at x 9 become one 18
  // wide. Overlaps join too, and the max keeps a rectangle that lies inside its neighbour from
  // shrinking it.
  join(
      rects, [](const Rect& r) { return std::tuple(r.y, r.height, r.x, r.width); },
      [](const Rect& p, const Rect& q) {
        return p.y == q.y && p.height == q.height && q.x <= p.x + p.width;
      },
      [](Rect& p, const Rect& q) { p.width = std::max(p.x + p.width, q.x + q.width) - p.x; });
  // Works on the widened rows, so only those with the same left edge and width stack into one.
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
    // A rectangle at 0,7 of 18 by 2 gives M0 7h18v2h-18z. All run the same way round, so under
    // SVG's default fill rule overlapping ones stay solid.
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
    // The strict comparison keeps the lower colour: with 1000 cells each of 1 and 4, the answer is
    // 1.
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
      // The end is inclusive, and the bound is tested before the cell is read, so no column past
      // the last is asked for. Columns 3 to 5 of row 2 give a rectangle at 18,16 of 27 by 16.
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
      // Shades must be asked for first: in code page 437 they are B0 to B2, so the test against DA
      // would take them for box lines.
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
    // Steady and blinking cells of one shade and colour are separate shapes but share a pattern,
    // so the set keeps its id from being defined twice.
    if (shade == 0 || !defined.insert({shade, fg}).second) continue;
    std::vector<Rect> tile;
    for (const PixelRun& run : shadeTiles()[shade - 1])
      tile.push_back({run.x, run.y, run.width, 1});
    // The tile repeats from the picture's origin, not from each cell's, so a shade runs on
    // unbroken across cells although 9 is no multiple of 4.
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
      // The list of x values and the characters must stay equal in number. A run neither starts
      // nor ends with a space and never holds two together, so SVG's collapsing of white space
      // removes none and shifts no glyph.
      std::string xs;
      std::string glyphs;
      for (;;) {
        if (!xs.empty()) xs += ' ';
        xs += std::to_string((column - 1) * CellWidth);
        appendGlyph(glyphs, screen.at(row, column).ch);
        ++column;
        if (column <= Columns && sameRun(screen.at(row, column))) continue;
        // From column 3, AB C gets x values 18, 27, 36 and 45, the third for the space. The gap
        // may also be a drawn cell, as a space paints nothing over it.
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
  std::string out = Head();
  appendBackgrounds(out, screen);
  appendDrawnGlyphs(out, screen);
  out += "<g font-family=\"";
  out += FontFamily;
  out += "\" font-size=\"" + std::to_string(FontSize) + "\">\n";
  appendTexts(out, screen);
  out += "</g>\n";
  // A cursor resting just past column 80 has no cell to stand under.
  if (screen.cursorVisible() && screen.cursorColumn() <= Columns) {
    // The cursor takes the foreground colour of the cell it stands in, and its own class gives it
    // a blink period apart from the text's.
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

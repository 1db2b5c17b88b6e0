#include "vga/vga.h"

#include <algorithm>

namespace console::vga {

const std::array<std::vector<PixelRun>, 3>& shadeTiles() {
  static const std::array<std::vector<PixelRun>, 3> tiles{{
      {{0, 0, 1}, {2, 1, 1}},                        // 0xB0, a quarter
      {{0, 0, 1}, {2, 0, 1}, {1, 1, 1}, {3, 1, 1}},  // 0xB1, half
      {{1, 0, 3}, {0, 1, 2}, {3, 1, 1}},             // 0xB2, three quarters
  }};
  return tiles;
}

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

// Single lines through the centre of the 9x16 cell, double lines two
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

// Two dots over the letter's shoulders, an acute rising to the right, a ring that the A's
// apex closes, a tilde's wave, and a cedilla's stem with its foot.
constexpr Rect Dots[]{{2, 0, 2, 2}, {5, 0, 2, 2}};
constexpr Rect Acute[]{{5, 0, 2, 1}, {4, 1, 2, 1}};
constexpr Rect Ring[]{{3, 0, 3, 1}, {3, 1, 1, 1}, {5, 1, 1, 1}};
constexpr Rect Tilde[]{{2, 1, 1, 1}, {3, 0, 2, 1}, {5, 1, 2, 1}, {7, 0, 1, 1}};
constexpr Rect Cedilla[]{{4, 0, 2, 1}, {3, 1, 3, 1}};

const std::array<Accented, 7>& accentedCapitals() {
  static constexpr std::array<Accented, 7> capitals{{
      {0x80, 'C', true, Cedilla},
      {0x8E, 'A', false, Dots},
      {0x8F, 'A', false, Ring},
      {0x90, 'E', false, Acute},
      {0x99, 'O', false, Dots},
      {0x9A, 'U', false, Dots},
      {0xA5, 'N', false, Tilde},
  }};
  return capitals;
}

std::vector<Rect> glyphShape(std::uint8_t ch) {
  std::vector<Rect> rects;
  if (const int shade = shadeOf(ch); shade != 0) {
    // The 4x2 tile repeated over the cell, cut off at its right edge.
    for (int y = 0; y < CellHeight; y += 2) {
      for (int x = 0; x < CellWidth; x += 4) {
        for (const PixelRun& run : shadeTiles()[shade - 1]) {
          const int width = std::min(run.width, CellWidth - (x + run.x));
          if (width > 0) rects.push_back({x + run.x, y + run.y, width, 1});
        }
      }
    }
  } else if (ch >= 0xB3 && ch <= 0xDA) {
    addBoxLines(rects, 0, 0, armsOf(ch));
  } else if (ch >= 0xDB && ch <= 0xDF) {
    addBlock(rects, 0, 0, ch);
  }
  return rects;
}

}  // namespace console::vga

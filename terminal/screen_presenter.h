// Turns the screen buffer into the bytes that bring a terminal up to date with it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "console/screen.h"

namespace console {

// What a terminal understands, as its terminfo entry says. Rows and columns count from 0.
struct TerminalCapabilities {
  std::function<std::string(int row, int column)> moveTo;
  std::function<std::string(int colour)> foreground;  // the terminal's colour numbers
  std::function<std::string(int colour)> background;
  std::string resetAttributes, bold, blink, reverse;
  std::string hideCursor, showCursor;
  std::string moveLeft;  // one column left, where it is shorter than a move to an address
  std::string enterLineDrawing, exitLineDrawing;
  std::map<char, char> lineDrawing;  // VT100 line-drawing names to the terminal's own
  int colours = 0;                   // 0 (none), 8, 16 or 256
  bool utf8 = true;                  // else glyphs fall back to the line-drawing set and ASCII
  // Without UTF-8: the single-byte set of the locale, 1 (ISO-8859-1) or 15 (ISO-8859-15),
  // whose letters are sent as its own bytes; 0 for ASCII alone.
  int latinSet = 0;
  bool lastCellSafe = true;  // writing row 25, column 80 does not scroll the screen
  // The terminal's colour 3 is the PC's brown (the Linux console), not the yellow that
  // xterm, PuTTY and VTE show for it.
  bool yellowIsBrown = false;
};

// A terminal colour for each PC colour 0-15 (0-7 on 8-colour terminals).
int terminalColourOf(int pcColour, int colours);

// The attribute a cell is drawn with on this terminal. Where brown can only be the ANSI
// colour 3 (8 and 16 colours, not the Linux console), that colour is whatever the
// terminal's palette makes of it: xterm's and PuTTY's light yellow, under which bright
// white reads at 1.7:1, or another terminal's brown, under which black would not read.
// Text on brown is drawn black on light grey there, as the monochrome look shows a light
// panel: at least 8:1 under the default palettes of xterm, PuTTY, VTE and the Linux
// console. Elsewhere the attribute is its own.
std::uint8_t shownAttribute(std::uint8_t attr, const TerminalCapabilities& caps);

// The byte of ISO-8859-`latinSet` (1 or 15) for a code-page-437 character that the set
// holds (the umlauts, the accented letters, a few signs), or nothing.
std::optional<char> latinByteOf(std::uint8_t ch, int latinSet);

// The glyph of a cell where the locale cannot show code page 437: a byte of the line-drawing
// set (with `lineDrawing` set) or a plain ASCII character.
struct FallbackGlyph {
  char ch;
  bool lineDrawing;
};
FallbackGlyph fallbackGlyphOf(std::uint8_t byte);

// Invariant: after the bytes of frame() reach the terminal, it shows exactly the screen;
// cells that did not change since the last frame are not sent again.
class ScreenPresenter {
 public:
  explicit ScreenPresenter(TerminalCapabilities capabilities);

  // The terminal's contents are unknown (a clear, a resize, a resume): draw everything.
  void invalidate();
  std::string frame(const Screen& screen);

 private:
  void moveTo(std::string& out, int row, int column);
  // `state`: a cell's attribute, with reversedGlyph for a glyph drawn in reverse video.
  void setAttribute(std::string& out, int state);
  bool reversedIn(int state) const;
  void putGlyph(std::string& out, std::uint8_t ch);

  static constexpr int reversedGlyph = 0x100;

  TerminalCapabilities caps_;
  std::array<std::array<Cell, Columns>, Rows> shown_{};
  bool allUnknown_ = true;
  int row_ = -1, column_ = -1;  // the terminal's cursor; -1 when unknown
  int attr_ = -1;               // the terminal's attributes; -1 when unknown
  int cursorVisible_ = -1;
};

}  // namespace console

#include "terminal/screen_presenter.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "console/cp437.h"

namespace console {

namespace {

// PC colour numbers (bit 0 blue, bit 1 green, bit 2 red) to the ANSI order.
constexpr int ansiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The PC text-mode palette in the xterm 256-colour cube and grey ramp, so that brown is
// brown and the user's own palette is left alone.
constexpr int classic256[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                240, 63, 83, 87, 203, 207, 227, 231};

// Equal cells are equal bytes, so a row is compared with memcmp.
static_assert(std::has_unique_object_representations_v<Cell>);

}  // namespace

int terminalColourOf(int pcColour, int colours) {
  if (colours >= 256) return classic256[pcColour & 15];
  if (colours >= 16) return ansiOf[pcColour & 7] + (pcColour & 8);
  return ansiOf[pcColour & 7];
}

std::uint8_t shownAttribute(std::uint8_t attr, const TerminalCapabilities& caps) {
  constexpr int brown = 6, black = 0, lightGrey = 7;
  const bool brownUnknown = (caps.colours == 8 || caps.colours == 16) && !caps.yellowIsBrown;
  if (!brownUnknown || backgroundOf(attr) != brown) return attr;
  return static_cast<std::uint8_t>((attr & 0x80) | (lightGrey << 4) | black);
}

std::optional<char> latinByteOf(std::uint8_t ch, int latinSet) {
  if (latinSet != 1 && latinSet != 15) return std::nullopt;
  const char32_t codePoint = codePointOf(ch);
  // From the inverted exclamation mark on: the no-break space stays a plain space.
  if (codePoint < 0xA1 || codePoint > 0xFF) return std::nullopt;
  // The eight places where ISO-8859-15 holds other characters (the euro sign, Š, Ž, Œ...).
  constexpr char32_t replacedIn15[] = {0xA4, 0xA6, 0xA8, 0xB4, 0xB8, 0xBC, 0xBD, 0xBE};
  if (latinSet == 15) {
    for (char32_t replaced : replacedIn15) {
      if (codePoint == replaced) return std::nullopt;
    }
  }
  return static_cast<char>(codePoint);
}

FallbackGlyph fallbackGlyphOf(std::uint8_t byte) {
  switch (byte) {
    case 0xC4:
    case 0xCD:
      return {'q', true};
    case 0xB3:
    case 0xBA:
      return {'x', true};
    case 0xDA:
    case 0xC9:
    case 0xD5:
    case 0xD6:
      return {'l', true};
    case 0xBF:
    case 0xBB:
    case 0xB7:
    case 0xB8:
      return {'k', true};
    case 0xC0:
    case 0xC8:
    case 0xD3:
    case 0xD4:
      return {'m', true};
    case 0xD9:
    case 0xBC:
    case 0xBD:
    case 0xBE:
      return {'j', true};
    case 0xC3:
    case 0xC7:
    case 0xCC:
    case 0xC6:
      return {'t', true};
    case 0xB4:
    case 0xB6:
    case 0xB9:
    case 0xB5:
      return {'u', true};
    case 0xC2:
    case 0xCB:
    case 0xD1:
    case 0xD2:
      return {'w', true};
    case 0xC1:
    case 0xCA:
    case 0xCF:
    case 0xD0:
      return {'v', true};
    case 0xC5:
    case 0xCE:
    case 0xD8:
    case 0xD7:
      return {'n', true};
    case 0xB0:
    case 0xB1:
    case 0xB2:
      return {'a', true};
    case 0xDB:
    case 0xDC:
    case 0xDD:
    case 0xDE:
    case 0xDF:
      return {'0', true};
    default:
      break;
  }
  if (byte >= 0x20 && byte < 0x7F) return {static_cast<char>(byte), false};
  static constexpr char letters[] = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--%%!<>";
  if (byte >= 0x80 && byte - 0x80 < static_cast<int>(sizeof letters) - 1) {
    return {letters[byte - 0x80], false};
  }
  if (byte == 0xE1) return {'s', false};
  return {byte == 0 || byte == 0xFF ? ' ' : '?', false};
}

ScreenPresenter::ScreenPresenter(TerminalCapabilities capabilities)
    : caps_(std::move(capabilities)) {}

void ScreenPresenter::invalidate() {
  allUnknown_ = true;
  row_ = column_ = -1;
  attr_ = -1;
  cursorVisible_ = -1;
}

std::string ScreenPresenter::frame(const Screen& screen) {
  std::string out;
  const bool everything = allUnknown_;
  for (int row = 0; row < Rows; ++row) {
    // A row as it is shown is passed over whole: a typed key changes one cell of 2000. The
    // rows are compared as bytes, which the library does many at a time; cell by cell, the
    // 24 unchanged rows cost more than all the rest of a key's echo.
    if (!everything &&
        std::memcmp(shown_[row].data(), &screen.at(row + 1, 1), sizeof shown_[row]) == 0) {
      continue;
    }
    for (int column = 0; column < Columns; ++column) {
      const Cell& cell = screen.at(row + 1, column + 1);
      Cell& shown = shown_[row][column];
      if (!everything && shown == cell) continue;
      if (row == Rows - 1 && column == Columns - 1 && !caps_.lastCellSafe) continue;
      shown = cell;
      moveTo(out, row, column);
      // Where the shades all become one line-drawing character and no colour tells them
      // apart, the dark shade is a solid block of reverse video, so that the score bar's
      // filled part stays distinct from its empty part.
      const bool solid = !caps_.utf8 && caps_.colours == 0 && cell.ch == 0xB2;
      setAttribute(out, cell.attr | (solid ? reversedGlyph : 0));
      putGlyph(out, solid ? ' ' : cell.ch);
    }
  }
  allUnknown_ = false;
  const int visible = screen.cursorVisible() ? 1 : 0;
  if (visible) moveTo(out, screen.cursorRow() - 1, std::min(screen.cursorColumn(), Columns) - 1);
  if (visible != cursorVisible_) {
    out += visible ? caps_.showCursor : caps_.hideCursor;
    cursorVisible_ = visible;
  }
  return out;
}

void ScreenPresenter::moveTo(std::string& out, int row, int column) {
  if (row == row_ && column == column_) return;
  if (row == row_ && column == column_ - 1 && !caps_.moveLeft.empty()) {
    out += caps_.moveLeft;  // the usual step back after a key typed into the last cell
  } else {
    out += caps_.moveTo(row, column);
  }
  row_ = row;
  column_ = column;
}

bool ScreenPresenter::reversedIn(int state) const {
  // Without colour, light backgrounds (the answer field, the verdict, the boxes) show in
  // reverse video.
  const auto attr = static_cast<std::uint8_t>(state);
  const bool light = caps_.colours == 0 && (backgroundOf(attr) >= 6 || backgroundOf(attr) == 3);
  return light != ((state & reversedGlyph) != 0);
}

void ScreenPresenter::setAttribute(std::string& out, int state) {
  state = (state & reversedGlyph) | shownAttribute(static_cast<std::uint8_t>(state), caps_);
  if (state == attr_) return;
  const auto attr = static_cast<std::uint8_t>(state);
  const int fg = foregroundOf(attr), bg = backgroundOf(attr);
  const bool wantBlink = blinks(attr);
  // Without colour, and with only eight, bright text shows in bold.
  const bool wantBold = caps_.colours <= 8 && fg >= 8;
  const bool wantReverse = reversedIn(state);
  const bool hadBold = attr_ >= 0 && caps_.colours <= 8 && foregroundOf(attr_) >= 8;
  const bool hadBlink = attr_ >= 0 && blinks(static_cast<std::uint8_t>(attr_));
  const bool hadReverse = attr_ >= 0 && reversedIn(attr_);
  bool fresh = attr_ < 0 || (hadBold && !wantBold) || (hadBlink && !wantBlink) ||
               (hadReverse && !wantReverse);
  if (fresh) out += caps_.resetAttributes;
  if (wantBold && (fresh || !hadBold)) out += caps_.bold;
  if (wantBlink && (fresh || !hadBlink)) out += caps_.blink;
  if (wantReverse && (fresh || !hadReverse)) out += caps_.reverse;
  if (caps_.colours > 0) {
    const int oldFg = attr_ >= 0 ? foregroundOf(static_cast<std::uint8_t>(attr_)) : -1;
    const int oldBg = attr_ >= 0 ? backgroundOf(static_cast<std::uint8_t>(attr_)) : -1;
    if (fresh || terminalColourOf(fg, caps_.colours) != terminalColourOf(oldFg, caps_.colours)) {
      out += caps_.foreground(terminalColourOf(fg, caps_.colours));
    }
    if (fresh || bg != oldBg) out += caps_.background(terminalColourOf(bg, caps_.colours));
  }
  attr_ = state;
}

void ScreenPresenter::putGlyph(std::string& out, std::uint8_t ch) {
  if (caps_.utf8) {
    out += glyphOf(ch);
  } else if (const std::optional<char> latin = latinByteOf(ch, caps_.latinSet)) {
    out += *latin;
  } else {
    const FallbackGlyph glyph = fallbackGlyphOf(ch);
    const auto own = glyph.lineDrawing ? caps_.lineDrawing.find(glyph.ch) : caps_.lineDrawing.end();
    if (own != caps_.lineDrawing.end() && !caps_.enterLineDrawing.empty()) {
      out += caps_.enterLineDrawing;
      out += own->second;
      out += caps_.exitLineDrawing;
    } else {
      out += glyph.lineDrawing ? (glyph.ch == 'q'   ? '-'
                                  : glyph.ch == 'x' ? '|'
                                  : glyph.ch == 'a' ? '#'
                                                    : '+')
                               : glyph.ch;
    }
  }
  // Past the last column the terminal's cursor is in a state of its own: unknown.
  if (++column_ >= Columns) row_ = column_ = -1;
}

}  // namespace console

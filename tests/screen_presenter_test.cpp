// What reaches the terminal for a change of the screen buffer.
#include "terminal/screen_presenter.h"

#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"

namespace {

using console::Screen;
using console::ScreenPresenter;
using console::TerminalCapabilities;

// Capabilities whose sequences read as tokens, so expected output is legible.
TerminalCapabilities tokens(int colours = 256, bool utf8 = true) {
  TerminalCapabilities caps;
  caps.moveTo = [](int row, int column) {
    return "<" + std::to_string(row) + "," + std::to_string(column) + ">";
  };
  caps.foreground = [](int colour) { return "<F" + std::to_string(colour) + ">"; };
  caps.background = [](int colour) { return "<B" + std::to_string(colour) + ">"; };
  caps.resetAttributes = "<0>";
  caps.bold = "<bold>";
  caps.blink = "<blink>";
  caps.reverse = "<rev>";
  caps.hideCursor = "<hide>";
  caps.showCursor = "<show>";
  caps.moveLeft = "<left>";
  caps.enterLineDrawing = "<acs>";
  caps.exitLineDrawing = "</acs>";
  caps.lineDrawing = {{'q', 'Q'}, {'l', 'L'}};
  caps.colours = colours;
  caps.utf8 = utf8;
  return caps;
}

// A presenter that has already drawn `screen` once, with the cursor hidden.
ScreenPresenter drawnOnce(Screen& screen, TerminalCapabilities caps = tokens()) {
  screen.locate(1, 1, false);
  ScreenPresenter presenter(std::move(caps));
  presenter.frame(screen);
  return presenter;
}

TEST(ScreenPresenter, TheFirstFrameDrawsEveryCell) {
  Screen screen;
  screen.locate(1, 1, false);
  ScreenPresenter presenter(tokens());
  const std::string out = presenter.frame(screen);
  EXPECT_EQ(out.rfind("<0,0><0><F248><B16> ", 0), 0u) << out.substr(0, 40);
  // 2000 spaces, each row starting with a move.
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 2000);
  EXPECT_NE(out.find("<24,0>"), std::string::npos);
  EXPECT_EQ(presenter.frame(screen), "") << "nothing changed, nothing sent";
}

TEST(ScreenPresenter, AOneCharacterChangeIsSentAsOneCell) {
  Screen screen;
  ScreenPresenter presenter = drawnOnce(screen);
  screen.setColor(0, 7);
  screen.locate(13, 16, false);
  screen.print("A...D");
  screen.locate(13, 16, true);
  EXPECT_EQ(presenter.frame(screen), "<12,15><F16><B248>A...D<12,15><show>");

  struct Case {
    const char* what;
    int column;  // where the key is typed
    int cursorAfter;
    const char* sent;
  } const cases[] = {
      // Typed at the cursor: the terminal's cursor moves on by itself.
      {"overwrite at the cursor", 16, 17, "X"},
      {"the next cell", 17, 18, "Y"},
      // In the last cell the cursor stays: one step back.
      {"the last cell", 20, 20, "<12,19>Z<left>"},
  };
  for (const Case& c : cases) {
    screen.locate(13, c.column, false);
    screen.print(std::string(1, c.sent[c.sent[0] == '<' ? 7 : 0]));
    screen.locate(13, c.cursorAfter, true);
    EXPECT_EQ(presenter.frame(screen), c.sent) << c.what;
  }
}

TEST(ScreenPresenter, OnlyTheColourThatChangesIsSent) {
  Screen screen;
  ScreenPresenter presenter = drawnOnce(screen);
  screen.setColor(15, 0);
  screen.locate(1, 1, false);
  screen.print("a");
  EXPECT_EQ(presenter.frame(screen), "<0,0><F231>a");
  screen.setColor(15, 6);
  screen.print("b");
  EXPECT_EQ(presenter.frame(screen), "<B130>b");
}

TEST(ScreenPresenter, CursorVisibilityIsSentOnlyWhenItChanges) {
  Screen screen;
  ScreenPresenter presenter = drawnOnce(screen);
  screen.locate(5, 10, true);
  EXPECT_EQ(presenter.frame(screen), "<4,9><show>");
  screen.locate(5, 10, true);
  EXPECT_EQ(presenter.frame(screen), "");
  screen.locate(5, 11, true);
  EXPECT_EQ(presenter.frame(screen), "<4,10>");
  screen.locate(5, 10, true);
  EXPECT_EQ(presenter.frame(screen), "<left>");
  screen.locate(1, 1, false);
  EXPECT_EQ(presenter.frame(screen), "<hide>");
}

TEST(ScreenPresenter, AttributesFollowTheTerminalsColourDepth) {
  struct Case {
    int colours;
    int fg, bg;
    const char* sent;
  } const cases[] = {
      {256, 6, 0, "<0,0><F130>x"},         // brown is brown
      {16, 14, 1, "<0,0><F11><B4>x"},      // ANSI order, bright colours above 8
      {8, 14, 1, "<0,0><bold><F3><B4>x"},  // bright through bold
      {8, 31, 0, "<0,0><bold><blink>x"},   // blinking bright white: grey stays
      {0, 0, 7, "<0,0><rev>x"},            // no colour: a light background reverses
      {0, 15, 6, "<0,0><bold><rev>x"},
  };
  for (const Case& c : cases) {
    Screen screen;
    ScreenPresenter presenter = drawnOnce(screen, tokens(c.colours));
    screen.setColor(c.fg, c.bg);
    screen.locate(1, 1, false);
    screen.print("x");
    EXPECT_EQ(presenter.frame(screen), c.sent)
        << c.colours << " colours, " << c.fg << " on " << c.bg;
  }
}

TEST(ScreenPresenter, DroppingBoldOrBlinkResetsAndSetsTheColoursAgain) {
  Screen screen;
  ScreenPresenter presenter = drawnOnce(screen, tokens(8));
  screen.setColor(31, 0);
  screen.locate(1, 1, false);
  screen.print("a");
  presenter.frame(screen);
  screen.setColor(7, 0);
  screen.print("b");
  EXPECT_EQ(presenter.frame(screen), "<0><F7><B0>b");
}

TEST(ScreenPresenter, TheLastCellIsLeftAloneWhereWritingItWouldScroll) {
  TerminalCapabilities caps = tokens();
  caps.lastCellSafe = false;
  Screen screen;
  ScreenPresenter presenter = drawnOnce(screen, caps);
  screen.locate(25, 79, false);
  screen.print("ab");
  EXPECT_EQ(presenter.frame(screen), "<left>a") << "the cursor stood after (25,78)";
}

TEST(ScreenPresenter, WithoutUtf8GlyphsFallBackToLineDrawingAndPlainLetters) {
  Screen screen;
  ScreenPresenter presenter = drawnOnce(screen, tokens(256, false));
  screen.locate(1, 1, false);
  screen.print("\xC9\xCD\x82\x8E\xB2");
  // The shade's line-drawing name is not in this entry's map: it falls back to ASCII.
  EXPECT_EQ(presenter.frame(screen), "<0,0><acs>L</acs><acs>Q</acs>eA#");
}

TEST(ScreenPresenter, WithoutUtf8OrColourTheDarkShadeIsASolidBlockInReverseVideo) {
  // The score bar: filled cells are dark shades, empty ones light shades. Both become the
  // same line-drawing character, and without colour only reverse video tells them apart.
  TerminalCapabilities caps = tokens(0, false);
  caps.lineDrawing['a'] = 'a';
  Screen screen;
  ScreenPresenter presenter = drawnOnce(screen, caps);
  screen.setColor(10, 0);
  screen.locate(23, 1, false);
  screen.print("\xB2\xB2");
  screen.setColor(12, 0);
  screen.print("\xB0");
  EXPECT_EQ(presenter.frame(screen), "<22,0><bold><rev>  <0><bold><acs>a</acs>");
  // With colour the two halves differ in colour already.
  Screen coloured;
  ScreenPresenter colourPresenter = drawnOnce(coloured, [] {
    TerminalCapabilities c = tokens(8, false);
    c.lineDrawing['a'] = 'a';
    return c;
  }());
  coloured.setColor(10, 0);
  coloured.locate(23, 1, false);
  coloured.print("\xB2");
  EXPECT_EQ(colourPresenter.frame(coloured), "<22,0><bold><F2><acs>a</acs>");
}

TEST(ScreenPresenter, InvalidateDrawsEverythingAgain) {
  Screen screen;
  ScreenPresenter presenter = drawnOnce(screen);
  presenter.invalidate();
  const std::string out = presenter.frame(screen);
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 2000);
}

}  // namespace

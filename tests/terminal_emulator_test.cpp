// The whole program on a table of terminal descriptions, in a UTF-8 and in a plain locale,
// its output shown by a terminal emulator (libvterm): at the title, the menu and a game the
// emulator must show the program's screen buffer, each character through the entry's
// line-drawing map and each colour or its monochrome stand-in; at the end the terminal
// must be given back as it was found.
//
// libvterm emulates an xterm-like VT. Of the entries below it understands everything the
// program sends, with two exceptions that are checked differently:
// - entries whose line drawing is a PC font selected with SGR 11 or 12 (ansi, pcansi,
//   cygwin, hurd, bsdos-pc, kon, jfbterm): libvterm keeps the font number but shows the
//   bytes in its own character set, so their line-drawing cells are checked for the font
//   and for the byte of the entry's map instead of for a drawn line;
// - cursor shapes and other private modes it does not know (linux's "\E[?1c") it ignores,
//   which is what a terminal without them does.
// Left out, because libvterm cannot stand in for them: entries that are not ECMA-48
// terminals at all (vt52, adm3a, hp, wyse...: other cursor addressing), and interix,
// whose alternate screen is a private sequence of its own ("\E[s\E[1b").
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/screen.h"
#include "console/virtual_machine.h"
#include "shell/program.h"
#include "terminal/screen_presenter.h"
#include "terminal/terminal_description.h"
#include "tests/escaped.h"
#include "tests/game_test_player.h"
#include "tests/program_on_pty.h"
#include "vocabulary/vocabulary.h"

namespace {

using console::Screen;
using console::TerminalCapabilities;
using console::TerminalDescription;
using e2e::Emulator;
using e2e::ProgramOnPty;
using e2e::TerminalTraits;

// How an entry's line-drawing characters show.
enum class LineDrawing {
  charset,  // the DEC special graphics set, through SO/SI or ESC ( 0
  pcFont,   // a PC font selected with SGR 11 or 12: the map's bytes themselves
  none,     // an acsc without a way to select it: plain ASCII stand-ins
};

struct Entry {
  const char* name;
  LineDrawing lineDrawing = LineDrawing::charset;
};

// ncurses-base first, then ncurses-term (skipped where that package is not installed).
const Entry Entries[] = {
    {"xterm"},
    {"xterm-256color"},
    {"xterm-mono"},
    {"xterm-color"},
    {"xterm-r6"},
    {"xterm-xfree86"},
    {"linux"},
    {"screen"},
    {"screen-256color"},
    {"tmux"},
    {"tmux-256color"},
    {"vt100"},
    {"vt102"},
    {"vt220"},
    {"ansi", LineDrawing::pcFont},
    {"rxvt"},
    {"rxvt-unicode"},
    {"rxvt-unicode-256color"},
    {"Eterm"},
    {"cons25", LineDrawing::none},
    {"pcansi", LineDrawing::pcFont},
    {"cygwin", LineDrawing::pcFont},
    {"hurd", LineDrawing::pcFont},
    {"wsvt25"},
    {"xterm-16color"},
    {"xterm-88color"},
    {"xterm-direct"},
    {"putty"},
    {"putty-256color"},
    {"konsole"},
    {"konsole-256color"},
    {"gnome"},
    {"gnome-256color"},
    {"vte"},
    {"vte-256color"},
    {"alacritty"},
    {"st-256color"},
    {"mlterm"},
    {"mintty"},
    {"ms-terminal"},
    {"iTerm2.app"},
    {"nsterm"},
    {"teraterm"},
    {"dtterm"},
    {"aixterm"},
    {"bsdos-pc", LineDrawing::pcFont},
    {"kon", LineDrawing::pcFont},
    {"jfbterm", LineDrawing::pcFont},
    {"linux-16color"},
    {"screen.linux"},
    {"screen.xterm-256color"},
    {"screen-16color"},
    {"tmux-direct"},
    {"vt320"},
    {"vt420"},
    {"vt520"},
};

// What the user had on the screen before the program started.
const std::string UserScreen = "user@host:~$ kavor\r\n";

// The code points of the DEC special graphics set that the program's glyphs use.
char32_t decGraphic(char c) {
  switch (c) {
    case 'a':
      return U'\u2592';
    case 'j':
      return U'\u2518';
    case 'k':
      return U'\u2510';
    case 'l':
      return U'\u250C';
    case 'm':
      return U'\u2514';
    case 'n':
      return U'\u253C';
    case 'q':
      return U'\u2500';
    case 't':
      return U'\u251C';
    case 'u':
      return U'\u2524';
    case 'v':
      return U'\u2534';
    case 'w':
      return U'\u252C';
    case 'x':
      return U'\u2502';
    default:
      return static_cast<unsigned char>(c);
  }
}

// What a cell of the buffer must look like on the terminal.
struct ExpectedCell {
  char32_t character;
  int font = 0;
  bool bold = false, blink = false, reverse = false;
  int foreground = -1, background = -1;  // terminal colour numbers; -1 for the default
};

// A bold ANSI colour is its bright colour: some entries send bright colours as bold
// (linux-16color), the program sends them so on eight-colour terminals.
ExpectedCell brightForBold(ExpectedCell cell) {
  if (cell.bold && cell.foreground >= 0 && cell.foreground < 8) {
    cell.bold = false;
    cell.foreground += 8;
  }
  return cell;
}

ExpectedCell expectedCell(const console::Cell& cell, const TerminalCapabilities& caps,
                          LineDrawing lineDrawing) {
  ExpectedCell expected{};
  const std::uint8_t attr = console::shownAttribute(cell.attr, caps);
  const int fg = console::foregroundOf(attr), bg = console::backgroundOf(attr);
  bool solid = false;
  if (caps.utf8) {
    expected.character = console::codePointOf(cell.ch);
  } else {
    const console::FallbackGlyph glyph = console::fallbackGlyphOf(cell.ch);
    const auto own = glyph.lineDrawing ? caps.lineDrawing.find(glyph.ch) : caps.lineDrawing.end();
    solid = caps.colours == 0 && cell.ch == 0xB2;
    if (solid) {
      expected.character = U' ';
    } else if (own != caps.lineDrawing.end() && !caps.enterLineDrawing.empty()) {
      EXPECT_NE(lineDrawing, LineDrawing::none) << "the table says this entry has none";
      if (lineDrawing == LineDrawing::pcFont) {
        // libvterm shows an eight-bit byte through its seven-bit set.
        expected.character = static_cast<unsigned char>(own->second) & 0x7F;
        expected.font = caps.enterLineDrawing.find("12m") != std::string::npos ? 2 : 1;
      } else {
        expected.character = decGraphic(own->second);
      }
    } else if (glyph.lineDrawing) {
      // Where the entry cannot draw it, an ASCII stand-in.
      expected.character = glyph.ch == 'q'   ? U'-'
                           : glyph.ch == 'x' ? U'|'
                           : glyph.ch == 'a' ? U'#'
                                             : U'+';
    } else {
      expected.character = static_cast<unsigned char>(glyph.ch);
    }
  }
  if (expected.character == 0) expected.character = U' ';
  // Each attribute as far as the entry can show it.
  expected.blink = console::blinks(cell.attr) && !caps.blink.empty();
  if (caps.colours == 0) {
    expected.bold = fg >= 8 && !caps.bold.empty();
    expected.reverse = (bg >= 6 || bg == 3) != solid && !caps.reverse.empty();
  } else {
    expected.bold = caps.colours == 8 && fg >= 8 && !caps.bold.empty();
    expected.foreground = console::terminalColourOf(fg, caps.colours);
    expected.background = console::terminalColourOf(bg, caps.colours);
  }
  return brightForBold(expected);
}

int colourNumber(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return -1;
  }
  return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -2;
}

std::string describe(const ExpectedCell& cell) {
  std::ostringstream text;
  text << "U+" << std::hex << static_cast<std::uint32_t>(cell.character) << std::dec << " fg "
       << cell.foreground << " bg " << cell.background << (cell.bold ? " bold" : "")
       << (cell.blink ? " blink" : "") << (cell.reverse ? " reverse" : "")
       << (cell.font ? " font " + std::to_string(cell.font) : "");
  return text.str();
}

ExpectedCell shownCell(const Emulator& emulator, int row, int column) {
  const VTermScreenCell cell = emulator.cell(row, column);
  ExpectedCell shown{};
  shown.character = cell.chars[0] == 0 ? U' ' : cell.chars[0];
  shown.font = cell.attrs.font;
  shown.bold = cell.attrs.bold;
  shown.blink = cell.attrs.blink;
  shown.reverse = cell.attrs.reverse;
  shown.foreground = colourNumber(cell.fg, true);
  shown.background = colourNumber(cell.bg, false);
  return brightForBold(shown);
}

// "" when the emulator shows the buffer, else the first differing cells.
std::string differences(const Emulator& emulator, const Screen& screen,
                        const TerminalCapabilities& caps, LineDrawing lineDrawing) {
  std::string report;
  int count = 0;
  for (int row = 0; row < console::Rows; ++row) {
    for (int column = 0; column < console::Columns; ++column) {
      const ExpectedCell expected = expectedCell(screen.at(row + 1, column + 1), caps, lineDrawing);
      const ExpectedCell shown = shownCell(emulator, row, column);
      if (describe(expected) == describe(shown)) continue;
      // The cell that the presenter leaves alone where writing it would scroll keeps what
      // the clear left: blank, in colours that a clear by full reset does not choose.
      const bool lastCell = row == console::Rows - 1 && column == console::Columns - 1;
      if (lastCell && !caps.lastCellSafe && shown.character == U' ') continue;
      if (++count <= 5) {
        report += "row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1) +
                  ": shows " + describe(shown) + ", the buffer holds " + describe(expected) + "\n";
      }
    }
  }
  if (count > 5) report += std::to_string(count - 5) + " more cells differ\n";
  if (!report.empty()) report += "emulator row 1: \"" + emulator.rowText(0) + "\"\n";
  return report;
}

// The program's machine in this test: the virtual machine's clock and keys, and the
// terminal machine's bytes, shown by the emulator.
class EmulatedTerminal : public console::VirtualMachine {
 public:
  EmulatedTerminal(const TerminalDescription& description, Emulator& emulator)
      : description_(description), emulator_(emulator), presenter_(description.capabilities()) {}

  void start() override { emulator_.feed(description_.takeOver()); }
  void present(const Screen& screen) override { emulator_.feed(presenter_.frame(screen)); }
  void ringBell() override {
    VirtualMachine::ringBell();
    emulator_.feed(description_.bellSequence());
  }
  void finish() override {
    if (!finished()) emulator_.feed(description_.giveBack(false));
    VirtualMachine::finish();
  }

 private:
  const TerminalDescription& description_;
  Emulator& emulator_;
  console::ScreenPresenter presenter_;
};

bool shows(const Screen& screen, const std::string& text) {
  for (int row = 1; row <= console::Rows; ++row) {
    if (game_test::TextAt(screen, row, 1, console::Columns).find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// One run of the program: the title, the menu, a game with one right and one wrong answer
// (so the score bar has a filled and an empty part), the menu again, the end.
void runThrough(const Entry& entry, bool utf8, bool noColour = false) {
  const std::string what =
      std::string(entry.name) + (utf8 ? ", UTF-8" : ", C locale") + (noColour ? ", NO_COLOR" : "");
  SCOPED_TRACE(what);
  const testing::TestResult& result =
      *testing::UnitTest::GetInstance()->current_test_info()->result();
  const int failuresBefore = result.total_part_count();
  const TerminalDescription description =
      TerminalDescription::load(entry.name, -1, {.utf8 = utf8, .noColour = noColour});
  const TerminalCapabilities& caps = description.capabilities();
  Emulator emulator(utf8);
  emulator.feed(UserScreen);

  EmulatedTerminal machine(description, emulator);
  console::Console console(machine);
  console::UseConsole use(console);
  const Screen& screen = console.screen();
  machine.setTimeLimit(machine.clock() + 30 * 60.0);

  enum Stage { title, menu, answerRight, answerWrong, judged, menuAgain, ending };
  Stage stage = title;
  std::vector<std::string> checked;
  auto check = [&](const char* name) {
    checked.push_back(name);
    EXPECT_EQ(differences(emulator, screen, caps, entry.lineDrawing), "") << "at " << name;
  };
  auto fieldWaits = [&] {
    return screen.cursorVisible() && screen.cursorRow() == game::layout::AnswerRow;
  };
  machine.onWait([&] {
    switch (stage) {
      case title:
        if (!shows(screen, "Druk op een willekeurige toets")) return;
        check("the title");
        machine.pressKey(" ");
        stage = menu;
        return;
      case menu:
        if (!shows(screen, "HOOFDMENU")) return;
        check("the menu");
        machine.pressKey("1");
        stage = answerRight;
        return;
      case answerRight: {
        if (!fieldWaits()) return;
        check("the game");
        const int pair = game_test::PairOf(game_test::PanelText(screen, game::layout::GermanRow));
        EXPECT_GT(pair, 0) << "no German word on the screen";
        machine.type(vocabulary::DutchWords[pair] + "\r");
        stage = answerWrong;
        return;
      }
      case answerWrong:
        if (!fieldWaits()) return;
        machine.type("qqq\r");
        stage = judged;
        return;
      case judged: {
        if (!shows(screen, "FOUT")) return;
        check("a verdict with a half-filled score bar");
        // Whatever the entry, the bar's filled half looks unlike its empty half.
        const std::string bar = game_test::TextAt(screen, game::layout::BarRow, 1, 80);
        const auto filled = bar.find('\xB2'), empty = bar.find('\xB0');
        EXPECT_TRUE(filled != std::string::npos && empty != std::string::npos) << bar;
        if (filled != std::string::npos && empty != std::string::npos) {
          EXPECT_NE(
              describe(shownCell(emulator, game::layout::BarRow - 1, static_cast<int>(filled))),
              describe(shownCell(emulator, game::layout::BarRow - 1, static_cast<int>(empty))))
              << "the score bar shows no score";
        }
        stage = menuAgain;
        return;
      }
      case menuAgain:
        if (fieldWaits()) machine.pressKey("\x1b");
        if (!shows(screen, "HOOFDMENU")) return;
        check("the menu after a game");
        machine.pressKey("9");
        stage = ending;
        return;
      case ending:
        return;
    }
  });
  shell::RunProgram();  // ends with the console's endProgram()
  EXPECT_EQ(stage, ending) << "the run stopped after " << checked.size() << " screens";

  // The terminal as it was found.
  EXPECT_TRUE(emulator.cursorVisible) << "cursor left hidden";
  EXPECT_FALSE(emulator.alternateScreen) << "alternate screen left on";
  EXPECT_TRUE(emulator.penIsPlain()) << "attributes left on";
  VTermPos cursor = emulator.cursor();
  if (description.hasAlternateScreen()) {
    // libvterm has no alternate screen of mode 47 (the older one): there only the
    // cursor's return can be seen.
    if (description.takeOver().find("\x1b[?47h") == std::string::npos) {
      EXPECT_EQ(emulator.rowText(0), "user@host:~$ kavor") << "the user's screen is not back";
    }
    EXPECT_EQ(cursor.row, 1);
    EXPECT_EQ(cursor.col, 0);
  } else {
    // Cleared in light grey on black, the cursor at the top left.
    EXPECT_EQ(cursor.row, 0);
    EXPECT_EQ(cursor.col, 0);
    // A clear that is a full reset (ESC c) leaves the terminal's own colours.
    const bool reset = description.resetAndClear().find(
                           "\x1b"
                           "c") != std::string::npos;
    const int black = caps.colours > 0 && !reset ? console::terminalColourOf(0, caps.colours) : -1;
    for (int row = 0; row < console::Rows; ++row) {
      for (int column = 0; column < console::Columns; ++column) {
        const ExpectedCell shown = shownCell(emulator, row, column);
        if (shown.character == U' ' && shown.background == black && !shown.reverse) continue;
        ADD_FAILURE() << "not cleared at row " << row + 1 << ", column " << column + 1 << ": "
                      << describe(shown);
        row = console::Rows;
        break;
      }
    }
  }
  // What the shell types next shows as itself: no line-drawing set left selected.
  emulator.feed("q");
  EXPECT_EQ(shownCell(emulator, cursor.row, cursor.col).character, U'q')
      << "the line-drawing set is still selected";
  if (result.total_part_count() > failuresBefore) {
    std::string unknown;
    for (const std::string& sequence : emulator.unknownSequences) {
      if (unknown.find(sequence) == std::string::npos) unknown += " " + sequence;
    }
    ADD_FAILURE() << what << ": sequences the emulator did not know:" << unknown;
  }
}

bool installed(const char* name) {
  try {
    TerminalDescription::load(name, -1, {});
    return true;
  } catch (const console::ConsoleError&) {
    return false;
  }
}

TEST(TerminalEmulator, EveryEntryShowsTheScreensAndIsGivenBackInBothLocales) {
  vocabulary::LoadVocabulary();
  std::string missing;
  int ran = 0;
  for (const Entry& entry : Entries) {
    if (!installed(entry.name)) {
      missing += std::string(" ") + entry.name;
      continue;
    }
    ++ran;
    for (bool utf8 : {true, false}) runThrough(entry, utf8);
  }
  // A run over no entry at all would pass having shown nothing.
  if (ran == 0) {
    GTEST_SKIP() << "none of the terminal entries is installed (Debian's ncurses-base and "
                    "ncurses-term; scripts/setup test installs them):"
                 << missing;
  }
  if (!missing.empty()) {
    std::cout << "[ NOTE     ] not installed here (ncurses-term):" << missing << "\n";
  }
}

TEST(TerminalEmulator, NoColorGivesTheMonochromeLook) {
  vocabulary::LoadVocabulary();
  EXPECT_EQ(
      TerminalDescription::load("xterm-256color", -1, {.noColour = true}).capabilities().colours,
      0);
  for (bool utf8 : {true, false}) runThrough({"xterm-256color"}, utf8, true);
}

// ---- Legible colours ----

struct Rgb {
  int r, g, b;
};

// A default palette: its sixteen ANSI colours, and whether bold text takes the bright half.
struct Palette {
  const char* name;
  Rgb colours[16];
  bool boldIsBright;
};

const Palette EmulatorPalettes[] = {
    {"xterm",
     {{0, 0, 0},
      {205, 0, 0},
      {0, 205, 0},
      {205, 205, 0},
      {0, 0, 238},
      {205, 0, 205},
      {0, 205, 205},
      {229, 229, 229},
      {127, 127, 127},
      {255, 0, 0},
      {0, 255, 0},
      {255, 255, 0},
      {92, 92, 255},
      {255, 0, 255},
      {0, 255, 255},
      {255, 255, 255}},
     true},
    {"PuTTY",
     {{0, 0, 0},
      {187, 0, 0},
      {0, 187, 0},
      {187, 187, 0},
      {0, 0, 187},
      {187, 0, 187},
      {0, 187, 187},
      {187, 187, 187},
      {85, 85, 85},
      {255, 85, 85},
      {85, 255, 85},
      {255, 255, 85},
      {85, 85, 255},
      {255, 85, 255},
      {85, 255, 255},
      {255, 255, 255}},
     true},
    {"VTE's own",
     {{0, 0, 0},
      {192, 0, 0},
      {0, 192, 0},
      {192, 192, 0},
      {0, 0, 192},
      {192, 0, 192},
      {0, 192, 192},
      {192, 192, 192},
      {63, 63, 63},
      {255, 63, 63},
      {63, 255, 63},
      {255, 255, 63},
      {63, 63, 255},
      {255, 63, 255},
      {63, 255, 255},
      {255, 255, 255}},
     false},
    {"VTE Tango",
     {{46, 52, 54},
      {204, 0, 0},
      {78, 154, 6},
      {196, 160, 0},
      {52, 101, 164},
      {117, 80, 123},
      {6, 152, 154},
      {211, 215, 207},
      {85, 87, 83},
      {239, 41, 41},
      {138, 226, 52},
      {252, 233, 79},
      {114, 159, 207},
      {173, 127, 168},
      {52, 226, 226},
      {238, 238, 236}},
     false},
    {"VTE GNOME",
     {{23, 20, 33},
      {192, 28, 40},
      {38, 162, 105},
      {162, 115, 76},
      {18, 72, 139},
      {163, 71, 186},
      {42, 161, 179},
      {208, 207, 204},
      {94, 92, 100},
      {246, 97, 81},
      {51, 218, 122},
      {233, 173, 12},
      {42, 123, 222},
      {192, 97, 203},
      {51, 199, 222},
      {255, 255, 255}},
     false},
};

const Palette LinuxConsolePalette = {"the Linux console",
                                     {{0, 0, 0},
                                      {170, 0, 0},
                                      {0, 170, 0},
                                      {170, 85, 0},
                                      {0, 0, 170},
                                      {170, 0, 170},
                                      {0, 170, 170},
                                      {170, 170, 170},
                                      {85, 85, 85},
                                      {255, 85, 85},
                                      {85, 255, 85},
                                      {255, 255, 85},
                                      {85, 85, 255},
                                      {255, 85, 255},
                                      {85, 255, 255},
                                      {255, 255, 255}},
                                     true};

// A colour number as the palette shows it; 16-255 are xterm's cube and grey ramp.
Rgb rgbOf(const Palette& palette, int colour) {
  if (colour < 16) return palette.colours[colour];
  if (colour >= 232) {
    const int grey = 8 + 10 * (colour - 232);
    return {grey, grey, grey};
  }
  static constexpr int level[] = {0, 95, 135, 175, 215, 255};
  const int c = colour - 16;
  return {level[c / 36], level[c / 6 % 6], level[c % 6]};
}

// The contrast ratio of two colours, as WCAG defines it.
double contrast(Rgb a, Rgb b) {
  auto luminance = [](Rgb c) {
    auto linear = [](int v) {
      const double s = v / 255.0;
      return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The statistics and time panels (bright white on brown) as the real bytes show them on a
// terminal emulator, under each default palette such a terminal may have: at least 4.5:1.
TEST(TerminalColours, ThePanelsReadAtLeast4Point5To1UnderEveryDefaultPalette) {
  struct Case {
    const char* term;
    bool linuxConsole;
  } const cases[] = {
      {"xterm", false},          {"screen", false}, {"linux", false},
      {"putty", false},          {"vte", false},    {"xterm-16color", false},
      {"xterm-256color", false}, {"linux", true},   {"linux-16color", true},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.term) + (c.linuxConsole ? " on a Linux console" : "");
    const TerminalDescription description =
        TerminalDescription::load(c.term, -1, {.utf8 = true, .linuxConsole = c.linuxConsole});
    Emulator emulator(true);
    emulator.feed(description.takeOver());
    Screen screen;
    screen.setColor(15, 6);
    screen.locate(10, 44, false);
    screen.print("Goed");
    console::ScreenPresenter presenter(description.capabilities());
    emulator.feed(presenter.frame(screen));
    const VTermScreenCell cell = emulator.cell(9, 43);
    ASSERT_EQ(cell.chars[0], U'G') << what;
    const int fg = colourNumber(cell.fg, true), bg = colourNumber(cell.bg, false);
    ASSERT_GE(fg, 0) << what;
    ASSERT_GE(bg, 0) << what;
    const std::vector<Palette> palettes =
        c.linuxConsole
            ? std::vector<Palette>{LinuxConsolePalette}
            : std::vector<Palette>(std::begin(EmulatorPalettes), std::end(EmulatorPalettes));
    for (const Palette& palette : palettes) {
      const int shownFg = cell.attrs.bold && palette.boldIsBright && fg < 8 ? fg + 8 : fg;
      EXPECT_GE(contrast(rgbOf(palette, shownFg), rgbOf(palette, bg)), 4.5)
          << what << " under " << palette.name << "'s palette: colour " << shownFg << " on " << bg
          << (cell.attrs.bold ? ", bold" : "");
    }
  }
}

TEST(TerminalSize, AnUnreportedSizeComesFromTheEnvironmentThenTheEntryThen80x25) {
  struct Case {
    int rows, columns;
    const char *lines, *columnsVariable;
    int entryRows, entryColumns;
    int expectedRows, expectedColumns;
  } const cases[] = {
      {30, 100, "25", "80", 24, 80, 30, 100},  // reported: that
      {0, 0, "25", "80", 24, 80, 25, 80},      // the environment
      {0, 0, nullptr, nullptr, 24, 80, 24, 80},
      {0, 0, nullptr, nullptr, 0, 0, 25, 80},
      {0, 0, "junk", "-3", 0, 0, 25, 80},
      {0, 120, nullptr, nullptr, 0, 0, 25, 120},  // each dimension by itself
  };
  for (const Case& c : cases) {
    const console::TerminalSize size = console::usableSize(
        c.rows, c.columns, c.lines, c.columnsVariable, c.entryRows, c.entryColumns);
    EXPECT_EQ(size.rows, c.expectedRows) << c.rows << "x" << c.columns;
    EXPECT_EQ(size.columns, c.expectedColumns) << c.rows << "x" << c.columns;
  }
}

TEST(TerminalEmulator, TheEntriesOfNcursesBaseAreAllThere) {
  for (const char* name :
       {"xterm", "xterm-256color", "xterm-mono", "linux", "screen", "screen-256color",
        "tmux-256color", "vt100", "vt220", "ansi", "rxvt-unicode-256color", "cons25", "sun"}) {
    EXPECT_TRUE(installed(name)) << name;
  }
}

// ---- The real program on a pseudo-terminal of the test's own ----

const std::string TitlePrompt = "Druk op een willekeurige toets";

TEST(TerminalOnPty, ATerminalThatReportsNoSizeIsTakenAtItsEntrysOrTheEnvironmentsWord) {
  struct Case {
    std::vector<std::string> environment;
    const char* shows;
  } const cases[] = {
      {{"LINES=25", "COLUMNS=80"}, TitlePrompt.c_str()},
      {{"TERM=cons25"}, TitlePrompt.c_str()},  // lines#25
      // xterm's entry says 24 lines (and ncurses says so for an entry without a size):
      // too few, and said so.
      {{}, "te klein"},
      {{"TERM=linux"}, "te klein"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment.empty() ? "xterm-256color" : c.environment[0]);
    ProgramOnPty program(c.environment, 0, 0);
    EXPECT_TRUE(program.waitForOutput(c.shows)) << program.emulator.rowText(12);
    program.type("\x1b[27u 9");  // past the title and out, whichever the screen is
    kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.exitStatus(), 128 + SIGTERM);
    for (const char* request : {"\x1b[8;25;80t", "\x1b[8;0;0t"}) {
      EXPECT_EQ(program.output.find(request), std::string::npos)
          << "a size request for a terminal whose size is unknown";
    }
  }
}

TEST(TerminalOnPty, NothingIsLostOnANonBlockingTerminalWhoseReaderStalls) {
  ProgramOnPty program({}, 25, 80, true);
  ASSERT_TRUE(program.waitForOutput(TitlePrompt)) << program.emulator.rowText(16);
  // Nobody reads while every resize redraws the whole screen, far more than the terminal
  // holds: the program's writes find it full.
  for (int i = 1; i <= 12; ++i) {
    program.resize(25 + i % 2, 80);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  program.type(" ");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(program.waitForOutput("HOOFDMENU"));
  program.pumpUntil([] { return false; }, 0.3);
  // The checker bands of the menu's frame, each cell of them, as the title left them.
  for (int row : {2, 3, 4, 21, 22, 23}) {
    const std::string text = program.emulator.rowText(row - 1);
    std::size_t shades = 0;
    for (std::size_t at = text.find("\u2593"); at != std::string::npos;
         at = text.find("\u2593", at + 1)) {
      ++shades;
    }
    EXPECT_EQ(shades, row == 3 || row == 22 ? 39u : 40u) << "row " << row << ": " << text;
  }
  program.type("9");
  EXPECT_EQ(program.exitStatus(), 0);
}

// The keyboard enhancement, on a terminal that answers the query as one that has it does.
TEST(TerminalOnPty, TheKeyboardEnhancementIsPushedAndPoppedOnEveryWayOut) {
  struct Ending {
    const char* what;
    std::function<void(ProgramOnPty&)> end;
    int status;
  } const endings[] = {
      {"the menu's 9", [](ProgramOnPty& p) { p.type("9"); }, 0},
      {"Ctrl+C as a key", [](ProgramOnPty& p) { p.type("\x1b[99;5u"); }, 128 + SIGINT},
      {"SIGTERM", [](ProgramOnPty& p) { kill(p.pid(), SIGTERM); }, 128 + SIGTERM},
      {"a crash", [](ProgramOnPty& p) { kill(p.pid(), SIGSEGV); }, 128 + SIGSEGV},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.what);
    ProgramOnPty program({});
    ASSERT_TRUE(program.waitForOutput(console::KeyboardEnhancementQuery));
    program.type("\x1b[?0u");
    ASSERT_TRUE(program.waitForOutput(console::KeyboardEnhancementPush));
    ASSERT_TRUE(program.waitForOutput(TitlePrompt));
    program.type("\x1b[27u");  // Esc, as the enhanced keyboard sends it: past the title
    ASSERT_TRUE(program.waitForOutput("HOOFDMENU")) << "the enhanced Esc was not a key";
    ending.end(program);
    EXPECT_EQ(program.exitStatus(), ending.status);
    const std::size_t pop = program.output.find(console::KeyboardEnhancementPop);
    ASSERT_NE(pop, std::string::npos) << "never popped";
    EXPECT_LT(pop, program.output.rfind("\x1b[?1049l")) << "popped after leaving the screen";
  }
}

// The program here leads a session of its own whose parent is elsewhere: the system
// discards its stop, so it takes the terminal back at once, as after a resume.
TEST(TerminalOnPty, SuspendingPopsTheKeyboardEnhancementAndResumingAsksAgain) {
  ProgramOnPty program({});
  ASSERT_TRUE(program.waitForOutput(console::KeyboardEnhancementQuery));
  program.type("\x1b[?0u");
  ASSERT_TRUE(program.waitForOutput(console::KeyboardEnhancementPush));
  ASSERT_TRUE(program.waitForOutput(TitlePrompt));
  const std::size_t before = program.output.size();
  program.type("\x1b[122;5u");  // Ctrl+Z as a key
  ASSERT_TRUE(program.waitForOutput(console::KeyboardEnhancementPop)) << "Ctrl+Z did not suspend";
  const std::size_t pop = program.output.find(console::KeyboardEnhancementPop, before);
  ASSERT_TRUE(program.pumpUntil([&] {
    return program.output.find(console::KeyboardEnhancementQuery, pop) != std::string::npos;
  })) << "the terminal was not taken back";
  // The keypad too: numeric while stopped, in application mode again after.
  const std::size_t numeric = program.output.find("\x1b[?1l\x1b>", before);
  ASSERT_NE(numeric, std::string::npos) << "the keypad was left in application mode";
  EXPECT_NE(program.output.find("\x1b[?1h\x1b=", numeric), std::string::npos);
  program.type("\x1b[?0u\x1b[27u");
  ASSERT_TRUE(program.waitForOutput("HOOFDMENU")) << "the keyboard is dead after the resume";
  program.type("9");
  EXPECT_EQ(program.exitStatus(), 0);
}

// ---- A table of environments: terminal type, locale and window size ----

// ISO-8859 locales of the test's own (glibc reads them from LOCPATH), made with localedef
// from the system's locale sources. Empty where they cannot be made.
class MadeLocales {
 public:
  MadeLocales() {
    char folder[] = "/tmp/kavor-locales-XXXXXX";
    if (mkdtemp(folder) == nullptr) return;
    folder_ = folder;
    for (const char* made :
         {"-i nl_NL -f ISO-8859-1 nl_NL.ISO-8859-1", "-i de_DE -f ISO-8859-15 de_DE.ISO-8859-15"}) {
      const std::string command = std::string("cd ") + folder_ + " && localedef " + made + " ./" +
                                  std::string(made).substr(std::string(made).rfind(' ') + 1) +
                                  " >/dev/null 2>&1";
      if (std::system(command.c_str()) != 0) ok_ = false;
    }
  }
  ~MadeLocales() {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  MadeLocales(const MadeLocales&) = delete;
  MadeLocales& operator=(const MadeLocales&) = delete;
  bool ok() const { return ok_ && !folder_.empty(); }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  bool ok_ = true;
};

enum class WayOut { menu, sigterm, crash };

// Each environment goes to the instructions (where "één" shows the locale's letters),
// through a game hidden behind the notice where its window is too small, and out by one way;
// then the terminal must be given back whole.
TEST(TerminalOnPty, EveryEnvironmentShowsItsLettersHoldsBehindTheNoticeAndEndsClean) {
  // "één" as the terminal shows it: the letters themselves, or their base letters.
  const std::string utf8Een = "uit \xC3\xA9\xC3\xA9n woord", latinEen = utf8Een,
                    baseEen = "uit een woord";
  const std::string keypadOn = "\x1b[?1h\x1b=", keypadOff = "\x1b[?1l\x1b>";
  struct Environment {
    const char* term;
    const char* locale;
    int rows, columns;  // at the start (0 x 0: unsized), or what a game is shrunk to
    bool shrinkDuringGame;
    TerminalTraits traits;
    std::string een;
    bool hasKeypadMode;
    WayOut wayOut;
  } const environments[] = {
      {"xterm", "C.UTF-8", 25, 80, false, {}, utf8Een, true, WayOut::menu},
      {"xterm",
       "nl_NL.ISO-8859-1",
       25,
       80,
       false,
       {.latinOutput = true},
       latinEen,
       true,
       WayOut::sigterm},
      {"st-256color",
       "de_DE.ISO-8859-15",
       25,
       80,
       false,
       {.latinOutput = true},
       latinEen,
       true,
       WayOut::crash},
      // A terminal that says it decodes UTF-8 and ignores the alternate screen, like GNU
      // screen without altscreen.
      {"screen",
       "C",
       25,
       80,
       false,
       {.alternateScreen = false, .answers = true},
       utf8Een,
       true,
       WayOut::menu},
      // One that answers but takes bytes as characters, and one that never answers.
      {"linux",
       "C",
       25,
       80,
       false,
       {.decodesUtf8 = false, .answers = true},
       baseEen,
       false,
       WayOut::crash},
      {"vt220", "POSIX", 25, 80, false, {.decodesUtf8 = false}, baseEen, false, WayOut::sigterm},
      {"xterm-256color", "C.UTF-8", 20, 70, true, {}, utf8Een, true, WayOut::menu},
      {"xterm",
       "C",
       22,
       60,
       true,
       {.decodesUtf8 = false, .answers = true},
       baseEen,
       true,
       WayOut::sigterm},
      // Unsized: the terminal's own answer (25 x 80) outranks the entry's 24 lines.
      {"tmux-256color", "C.UTF-8", 0, 0, false, {.answers = true}, utf8Een, true, WayOut::crash},
  };
  const MadeLocales locales;
  vocabulary::LoadVocabulary();
  for (const Environment& e : environments) {
    const std::string what = std::string(e.term) + ", " + e.locale + ", " + std::to_string(e.rows) +
                             "x" + std::to_string(e.columns);
    SCOPED_TRACE(what);
    const bool madeLocale = std::string(e.locale).find("ISO") != std::string::npos;
    if (madeLocale && !locales.ok()) {
      std::cout << "[ NOTE     ] no localedef here: " << what << " left out\n";
      continue;
    }
    const TerminalDescription description = TerminalDescription::load(e.term, -1, {});
    const bool startSmall = !e.shrinkDuringGame;
    ProgramOnPty program({std::string("TERM=") + e.term, std::string("LC_ALL=") + e.locale,
                          "LOCPATH=" + locales.folder()},
                         startSmall ? e.rows : 25, startSmall ? e.columns : 80, false, e.traits);
    auto waitAfter = [&](const std::string& bytes, std::size_t from) {
      return program.pumpUntil(
          [&] { return program.output.find(bytes, from) != std::string::npos; });
    };
    ASSERT_TRUE(program.waitForOutput(TitlePrompt)) << program.emulator.rowText(12);
    if (e.hasKeypadMode) {
      EXPECT_NE(program.output.find(keypadOn), std::string::npos) << "the keypad left numeric";
    }
    program.type(" ");
    ASSERT_TRUE(program.waitForOutput("HOOFDMENU"));
    std::size_t mark = program.output.size();
    program.type("2");
    ASSERT_TRUE(waitAfter("INSTRUKTIES", mark));
    program.pumpUntil([] { return false; }, 0.1);
    EXPECT_NE(program.emulator.rowText(11).find(e.een), std::string::npos)
        << "row 12: " << program.emulator.rowText(11);
    if (e.traits.latinOutput) {
      EXPECT_NE(program.output.find("\xE9\xE9n", mark), std::string::npos)
          << "not as Latin-1 bytes";
    }
    mark = program.output.size();
    program.type("\x1b");
    ASSERT_TRUE(waitAfter("HOOFDMENU", mark));

    if (e.shrinkDuringGame) {
      mark = program.output.size();
      program.type("1");
      ASSERT_TRUE(waitAfter("Tijd", mark));
      program.pumpUntil([] { return false; }, 0.2);
      auto secondsLeft = [&] {
        std::smatch seconds;
        const std::string row = program.emulator.rowText(game::layout::SecondsRow - 1);
        return std::regex_search(row, seconds, std::regex(R"(Tijd\.+: +(\d+))"))
                   ? std::stoi(seconds[1])
                   : -1;
      };
      const int before = secondsLeft();
      ASSERT_GT(before, 0) << program.emulator.rowText(game::layout::SecondsRow - 1);
      mark = program.output.size();
      program.resize(e.rows, e.columns);
      ASSERT_TRUE(waitAfter("te klein", mark));
      program.pumpUntil([] { return false; }, 0.1);
      // In its own colours: light grey on black, whatever the terminal's default.
      int noticeRow = -1;
      for (int row = 0; row < console::Rows; ++row) {
        if (program.emulator.rowText(row).find("Het venster") != std::string::npos) noticeRow = row;
      }
      ASSERT_GE(noticeRow, 0);
      const int column = static_cast<int>(program.emulator.rowText(noticeRow).find("Het"));
      const ExpectedCell noticeCell = shownCell(program.emulator, noticeRow, column);
      const int colours = description.capabilities().colours;
      EXPECT_EQ(noticeCell.foreground, console::terminalColourOf(7, colours));
      EXPECT_EQ(noticeCell.background, console::terminalColourOf(0, colours));
      // Unseen, and dropped: a paste longer than the key queue too.
      program.type(std::string(200, 'x'));
      program.pumpUntil([] { return false; }, 2.2);
      mark = program.output.size();
      program.resize(25, 80);
      ASSERT_TRUE(waitAfter("Tijd", mark));
      program.pumpUntil([] { return false; }, 0.2);
      EXPECT_GE(secondsLeft(), before - 1) << "the countdown ran on behind the notice";
      EXPECT_EQ(program.emulator.rowText(game::layout::AnswerRow - 1).find('X'), std::string::npos)
          << "a key typed behind the notice reached the field";
      mark = program.output.size();
      program.type("\x1b");
      ASSERT_TRUE(waitAfter("HOOFDMENU", mark));
    }

    const std::size_t lastTakeOver = program.output.rfind(TitlePrompt);
    int status = -1;
    switch (e.wayOut) {
      case WayOut::menu:
        program.type("9");
        status = 0;
        break;
      case WayOut::sigterm:
        kill(program.pid(), SIGTERM);
        status = 128 + SIGTERM;
        break;
      case WayOut::crash:
        kill(program.pid(), SIGSEGV);
        status = 128 + SIGSEGV;
        break;
    }
    EXPECT_EQ(program.exitStatus(), status);
    // Given back: keypad numeric, screen cleared before the alternate screen goes.
    const std::string giveBack = description.giveBack(false);
    // Padding aside, which the line's speed adds as NULs.
    std::string unpadded = program.output.substr(lastTakeOver);
    std::erase(unpadded, '\0');
    EXPECT_NE(unpadded.find(giveBack), std::string::npos)
        << "the terminal was not given back: "
        << tests::Escaped(
               unpadded.substr(unpadded.size() - std::min<std::size_t>(200, unpadded.size())))
        << ", not " << tests::Escaped(giveBack);
    if (e.hasKeypadMode) {
      EXPECT_NE(giveBack.find(keypadOff), std::string::npos);
      EXPECT_GT(program.output.rfind(keypadOff), program.output.rfind(keypadOn));
    }
    EXPECT_TRUE(program.emulator.cursorVisible);
    EXPECT_FALSE(program.emulator.alternateScreen);
    if (!e.traits.alternateScreen) {
      // A terminal that ignored the alternate screen shows a clear one, cursor at the top.
      for (int row = 0; row < console::Rows; ++row) {
        EXPECT_EQ(program.emulator.rowText(row), "") << "row " << row + 1 << " left";
      }
      EXPECT_EQ(program.emulator.cursor().row, 0);
      EXPECT_EQ(program.emulator.cursor().col, 0);
    }
  }
}

}  // namespace

/*
 * Plays a person at the answer field on a virtual console. The hook given to onWait() runs when
 * the field waits for input; there a test looks at the screen and presses the next keys, so a
 * test's steps are counted in waits. The field counts game::SecondsLeft down while it waits, so a
 * test sets that before it opens a field, and times are read from the machine's own clock. The
 * countdown tests log what the seconds display showed and when. The last tests turn to the rules
 * for own word lists, first as plain functions, then in the field, then in a whole game.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/keyboard.h"
#include "console/virtual_machine.h"
#include "game/answer_rules.h"
#include "game/game.h"
#include "game/game_layout.h"
#include "tests/escaped.h"
#include "tests/game_test_player.h"

namespace game_test {
namespace {

using console::extendedKey;
namespace scan = console::scan;

using game::layout::SecondsRow;
using game::layout::ValueColumn;

constexpr int Row = 13;
constexpr int Column = 20;
// One clock tick in seconds, the tolerance for the times of the countdown.
constexpr double Tick = 1 / console::TicksPerSecond;

const std::string Enter = "\r";
const std::string Ins = extendedKey(scan::insert);
const std::string Del = extendedKey(scan::del);
const std::string Home = extendedKey(scan::home);
const std::string End = extendedKey(scan::end);
const std::string Left = extendedKey(scan::left);
const std::string Right = extendedKey(scan::right);
const std::string Up = extendedKey(scan::up);
const std::string Down = extendedKey(scan::down);
const std::string PgUp = extendedKey(scan::pageUp);
const std::string PgDn = extendedKey(scan::pageDown);
const std::string Tab = "\t";
const std::string ShiftTab = extendedKey(scan::shiftTab);
const std::string CtrlY = "\x19";
const std::string Backspace = "\x08";
// The scan codes of F1 to F10 follow each other, so F(10) is scan::f1 + 9. The tests call it with
// 1 to 10.
std::string F(int n) {
  return extendedKey(static_cast<unsigned char>(scan::f1 + n - 1));
}

// Differs from the black on grey in which the key table opens its fields, so a cell that still has
// this attribute has not been printed again.
constexpr std::uint8_t Marker = attributeOf(4, 2);

// Overwrites the field's cells with '#' without disturbing the colours or the cursor, so
// that a later look shows whether the field printed its text again.
void MarkField(console::Screen& screen, int length) {
  // The field is in the middle of its wait when this runs and goes on with the same screen, so the
  // attribute, the cursor's place and its visibility are all kept for restoring.
  const std::uint8_t attr = screen.attribute();
  const int row = screen.cursorRow(), column = screen.cursorColumn();
  const bool visible = screen.cursorVisible();
  screen.setColor(4, 2);
  screen.locate(Row, Column, false);
  screen.print(std::string(length, '#'));
  // setColor() takes blinking as 16 added to the foreground: a blinking 14 goes back in as 30.
  screen.setColor(console::foregroundOf(attr) + (console::blinks(attr) ? 16 : 0),
                  console::backgroundOf(attr));
  // Comes last, because print() has moved the cursor.
  screen.locate(row, column, visible);
}

// One row of the key table. The text is given unpadded and `after` at the field's full length:
// "AB" in a field of 5 comes back as "AB" and three spaces. Cells count from 1.
struct KeyCase {
  const char* name;
  std::string text;
  int length;
  std::vector<std::string> before;                      // set the scene: cursor, mode
  std::vector<std::string> keys;                        // the keys under test
  std::string after;                                    // the text on return
  int cell;                                             // the cursor's cell after the keys
  bool redrawn;                                         // the keys printed the field again
  // An ordinary key is reported by its own code (Enter 13, Esc 27, Tab 9), an extended key by its
  // negated scan code (F1 is -59, Up is -72). The checks of `cell` and `redrawn` are reached by a
  // field that still waits after its keys, so they mean little in a row that sets this.
  std::optional<std::int16_t> endsWith = std::nullopt;  // else Enter ends it afterwards
  // Which optional keys may end the field. The table ties bit 0 to F1, bit 1 to F2, bit 9 to F10,
  // bit 10 to Up and Down, bit 11 to PgUp and PgDn, and bit 12 to Tab and Shift+Tab.
  std::uint16_t mask = 0;
};

// Takes one step per wait: the scene, then the marking and the keys under test, then the look at
// the result. This relies on the field using up the queued keys before it waits again.
void RunKeyCase(const KeyCase& c) {
  SCOPED_TRACE(c.name);
  console::VirtualConsole vc;
  // The limit lies 10 seconds ahead and the field has 45, so the end of the countdown is out of
  // reach. That matters because it also reports 13 and could pass for Enter.
  vc.machine.setTimeLimit(vc.machine.clock() + 10);
  game::SecondsLeft = 45;
  console::setColor(0, 7);
  int stage = 0;
  vc.machine.onWait([&] {
    console::Screen& screen = vc.screen();
    if (stage == 0) {
      for (const std::string& key : c.before) vc.machine.pressKey(key);
    } else if (stage == 1) {
      // Marked after the scene is set, so that a redraw caused by the keys in `before` does not
      // count.
      MarkField(screen, c.length);
      for (const std::string& key : c.keys) vc.machine.pressKey(key);
    } else if (stage == 2) {
      EXPECT_TRUE(screen.cursorVisible());
      EXPECT_EQ(screen.cursorRow(), Row);
      // Turns a screen column into a cell: column 20 is cell 1, column 21 is cell 2.
      EXPECT_EQ(screen.cursorColumn() - Column + 1, c.cell) << "cursor cell";
      const std::string shown = TextAt(screen, Row, Column, c.length);
      // Where nothing was to be printed the marks must still stand. The text itself is compared
      // after the return, in both cases.
      EXPECT_EQ(shown, c.redrawn ? c.after : std::string(c.length, '#'));
      EXPECT_EQ(screen.at(Row, Column).attr, c.redrawn ? BlackOnGrey : Marker);
      vc.machine.pressKey(Enter);
    }
    // Counts the step even when it pressed nothing, so a case with an empty `before` reaches its
    // keys at the next wait.
    ++stage;
  });

  std::string text = c.text;
  std::int16_t exitKey = 0;
  game::EditField(Row, Column, c.length, text, exitKey, c.mask);

  EXPECT_EQ(text, c.after);
  EXPECT_EQ(exitKey, c.endsWith.value_or(13));
  if (!c.endsWith) {
    // The third step presses Enter and leaves the count at 3. A lower count means that the field
    // returned before its result was looked at, which the exit key alone would not show if it was
    // 13.
    EXPECT_EQ(stage, 3) << "the keys ended the field";
  }
}

// Some rows worked out: End goes to the cell after the last character that is not a space, but not
// past the field, so "AB" in 5 cells gives 3, "A...D" gives 5 and all spaces give 1. An insert on
// cell 2 of "ABCD" pushes the D out: "AXBC". Mask 0xE3FE has bits 0, 10, 11 and 12 clear, so none
// of the keys pressed with it may end the field. In the last row the cursor goes 2, 1, 4, stays
// for Ins, and ends on 3.
TEST(AnswerField, KeyTable) {
  const std::vector<std::string> optionalKeys = {F(1), F(2), F(3), F(4),    F(5), F(6),
                                                 F(7), F(8), F(9), F(10),   Up,   Down,
                                                 PgUp, PgDn, Tab,  ShiftTab};
  // clang-format off
  const std::vector<KeyCase> cases = {
      // name, text, length, before, keys, text after, cursor cell, redrawn, ends with, mask
      {"Enter ends", "ABCD", 4, {}, {Enter}, "ABCD", 1, false, 13},
      {"Esc ends with the text as it is", "ABCD", 4, {"x"}, {Esc}, "XBCD", 2, false, 27},
      {"Ins shows nothing", "ABCD", 4, {}, {Ins}, "ABCD", 1, false},
      {"Home", "ABCD", 4, {Right, Right}, {Home}, "ABCD", 1, false},
      {"End on a template", "A...D", 5, {}, {End}, "A...D", 5, false},
      {"End on spaces", "", 4, {Right}, {End}, "    ", 1, false},
      {"End after AB", "AB", 5, {}, {End}, "AB   ", 3, false},
      {"End after an inner space", "A B", 5, {}, {End}, "A B  ", 4, false},
      {"Left", "ABCD", 4, {Right, Right}, {Left}, "ABCD", 2, false},
      {"Left at cell 1", "ABCD", 4, {}, {Left}, "ABCD", 1, false},
      {"Right", "ABCD", 4, {}, {Right}, "ABCD", 2, false},
      {"Right at the last cell", "ABCD", 4, {Right, Right, Right}, {Right}, "ABCD", 4, false},
      {"Ctrl+Y", "ABCD", 4, {Right, Right}, {CtrlY}, "    ", 1, true},
      {"Del on cell 2", "ABCD", 4, {Right}, {Del}, "ACD ", 2, true},
      {"Del on the last cell", "ABCD", 4, {Right, Right, Right}, {Del}, "ABC ", 4, true},
      {"Backspace on cell 2", "ABCD", 4, {Right}, {Backspace}, "BCD ", 1, true},
      {"Backspace on cell 1", "ABCD", 4, {}, {Backspace}, "ABCD", 1, false},
      {"Overwrite in capitals", "A...D", 5, {}, {"a", "v", "o", "n", "d"}, "AVOND", 5, true},
      {"Overwrite on the last cell", "A...D", 5, {}, {"a", "v", "o", "n", "d", "x"}, "AVONX", 5, true},
      {"Space", "ABCD", 4, {}, {" "}, " BCD", 2, true},
      {"Insert on cell 2", "ABCD", 4, {Ins, Right}, {"x"}, "AXBC", 3, true},
      {"Insert on the last cell", "ABCD", 4, {Ins, Right, Right, Right}, {"x"}, "ABCX", 4, true},
      {"Ins twice is overwrite", "ABCD", 4, {Ins, Ins, Right}, {"x"}, "AXCD", 3, true},
      {"Accented letters as typed", "ABCD", 4, {}, {"\x84", "\x81"}, "\x84\x81" "CD", 3, true},
      {"Code 127 as typed", "ABCD", 4, {}, {"\x7F"}, "\x7F" "BCD", 2, true},
      {"Control characters", "ABCD", 4, {Right}, {"\x01", "\x1A"}, "ABCD", 2, false},
      {"Ctrl+Left is not Del", "ABCD", 4, {Right}, {extendedKey(scan::ctrlLeft)}, "ABCD", 2, false},
      {"Alt+F6 is not Right", "ABCD", 4, {}, {extendedKey(scan::altF1 + 5)}, "ABCD", 1, false},
      {"Unknown extended key", "ABCD", 4, {Right}, {extendedKey(scan::ctrlEnd)}, "ABCD", 2, false},
      {"Optional exit keys with mask 0", "ABCD", 4, {Right}, optionalKeys, "ABCD", 2, false},
      {"F1 with bit 0", "ABCD", 4, {Right}, {F(1)}, "ABCD", 2, false, -59, 0x0001},
      {"F2 with bit 1", "ABCD", 4, {}, {F(2)}, "ABCD", 1, false, -60, 0x0002},
      {"F10 with bit 9", "ABCD", 4, {}, {F(10)}, "ABCD", 1, false, -68, 0x0200},
      {"F1 with bit 1 only", "ABCD", 4, {}, {F(1)}, "ABCD", 1, false, std::nullopt, 0x0002},
      {"Up with bit 10", "ABCD", 4, {}, {Up}, "ABCD", 1, false, -72, 0x0400},
      {"Down with bit 10", "ABCD", 4, {}, {Down}, "ABCD", 1, false, -80, 0x0400},
      {"PgUp with bit 11", "ABCD", 4, {}, {PgUp}, "ABCD", 1, false, -73, 0x0800},
      {"PgDn with bit 11", "ABCD", 4, {}, {PgDn}, "ABCD", 1, false, -81, 0x0800},
      {"Tab with bit 12", "ABCD", 4, {}, {Tab}, "ABCD", 1, false, 9, 0x1000},
      {"Shift+Tab with bit 12", "ABCD", 4, {}, {ShiftTab}, "ABCD", 1, false, -15, 0x1000},
      {"Each key only with its own bit", "ABCD", 4, {}, {F(1), Up, Down, PgUp, PgDn, Tab, ShiftTab},
       "ABCD", 1, false, std::nullopt, 0xE3FE},
      {"Editing keys ignore the mask", "ABCD", 4, {}, {Right, Home, End, Ins, Left}, "ABCD", 3,
       false, std::nullopt, 0xFFFF},
  };
  // clang-format on
  for (const KeyCase& c : cases) RunKeyCase(c);
}

// EditField() draws in the colours it finds, here yellow on blue; AnswerField(), tested next, sets
// its own. The padding goes both to the screen and into the caller's text.
TEST(AnswerField, PadsTheTextAndDrawsItInTheCurrentColours) {
  console::VirtualConsole vc;
  vc.machine.setTimeLimit(vc.machine.clock() + 10);
  game::SecondsLeft = 45;
  console::setColor(14, 1);
  vc.machine.onWait([&] {
    const console::Screen& screen = vc.screen();
    EXPECT_EQ(TextAt(screen, Row, Column, 6), "AB    ");
    for (int cell = 0; cell < 6; ++cell)
      EXPECT_EQ(screen.at(Row, Column + cell).attr, YellowOnBlue);
    // The field covers columns 20 to 25, so this is the first cell after it.
    EXPECT_EQ(screen.at(Row, Column + 6).ch, ' ') << "beyond the field";
    EXPECT_TRUE(screen.cursorVisible());
    EXPECT_EQ(screen.cursorRow(), Row);
    EXPECT_EQ(screen.cursorColumn(), Column);
    vc.machine.pressKey(Enter);
  });
  std::string text = "AB";
  std::int16_t exitKey = 0;

  game::EditField(Row, Column, 6, text, exitKey, 0);

  EXPECT_EQ(text, "AB    ");
  EXPECT_EQ(exitKey, 13);
  EXPECT_EQ(vc.screen().attribute(), YellowOnBlue) << "the colours are left as they were";
  EXPECT_TRUE(vc.screen().cursorVisible());
}

// Opens with yellow on blue set, so the black on grey must come from AnswerField() itself.
TEST(AnswerField, AnswerFieldIsBlackOnGreyAndHasNoOptionalExitKeys) {
  console::VirtualConsole vc;
  vc.machine.setTimeLimit(vc.machine.clock() + 10);
  game::SecondsLeft = 45;
  console::setColor(14, 1);
  int waits = 0;
  vc.machine.onWait([&] {
    // The first wait presses all sixteen optional keys at once. If one of them ended the field
    // there would be no second wait, and the count below would stay at 1.
    if (waits++ == 0) {
      EXPECT_EQ(vc.screen().at(Row, Column).attr, BlackOnGrey);
      for (int n = 1; n <= 10; ++n) vc.machine.pressKey(F(n));
      for (const std::string& key : {Up, Down, PgUp, PgDn, Tab, ShiftTab}) vc.machine.pressKey(key);
    } else {
      // Landing on cell 1 shows that the optional keys did not move the cursor either.
      vc.machine.pressKey("x");
      vc.machine.pressKey(Enter);
    }
  });
  std::string text = "A...D";
  std::int16_t exitKey = 0;

  game::AnswerField(text, Row, Column, 5, exitKey);

  EXPECT_EQ(waits, 2) << "an optional exit key ended the field";
  EXPECT_EQ(text, "X...D");
  EXPECT_EQ(exitKey, 13);
}

// The first call ends in insert mode with the cursor on cell 3. Were the mode kept, the second
// call would give "XABC"; were the cell kept, "ABXD".
TEST(AnswerField, EveryCallStartsInOverwriteModeOnCellOne) {
  console::VirtualConsole vc;
  vc.machine.setTimeLimit(vc.machine.clock() + 10);
  game::SecondsLeft = 45;
  std::string text = "ABCD";
  std::int16_t exitKey = 0;
  // Keys queued before the call are read as soon as the field asks for them, so no hook is needed.
  for (const std::string& key : {Ins, Right, Right, Enter}) vc.machine.pressKey(key);
  game::AnswerField(text, Row, Column, 4, exitKey);

  vc.machine.type("x\r");
  game::AnswerField(text, Row, Column, 4, exitKey);

  EXPECT_EQ(text, "XBCD");
}

// ---- The countdown ----

struct Change {
  // The three cells as they stand on the screen, padded on the left: "  5" for 5.
  std::string shown;
  // The clock at the first wait that saw the value, which is in the same pass that printed it.
  double at;
};

// Runs a field from 45 seconds to its end, noting each value of the seconds display with
// the clock time at which the field had written it.
struct CountdownRun {
  // The whole countdown runs inside the constructor, and no key is pressed, so the time alone ends
  // the field. The hook holds `this`, so a run must stay where it was built.
  explicit CountdownRun(double startSeconds) : vc(startSeconds) {
    vc.machine.setTimeLimit(startSeconds + 60);
    console::setColor(15, 6);
    console::locate(SecondsRow, ValueColumn, false);
    // The field does not print the value it opens with; its first print is 44. The 45 has to be on
    // the screen beforehand to be the first entry in the log.
    console::printNumber3(45);
    vc.machine.onWait([this] {
      const std::string shown = TextAt(vc.screen(), SecondsRow, ValueColumn, 3);
      if (changes.empty() || changes.back().shown != shown) {
        changes.push_back({shown, vc.machine.clock()});
      }
    });
    start = vc.machine.clock();
    game::SecondsLeft = 45;
    game::AnswerField(text, Row, Column, 5, exitKey);
    end = vc.machine.clock();
  }

  console::VirtualConsole vc;
  std::vector<Change> changes;
  std::string text = "A...D";
  std::int16_t exitKey = 0;
  double start = 0;
  double end = 0;
};

// The elapsed time is rounded to whole seconds, so the display changes at the halves: 44 appears
// after 0.5 seconds, 1 after 43.5 and 0 after 44.5. A field of 45 seconds therefore lasts 44.5.
TEST(AnswerFieldCountdown, CountsFortyFiveSecondsWithOneTickPerShownValue) {
  // The console's clock goes on past 86400 instead of wrapping, so midnight changes nothing.
  for (double startSeconds : {10 * 3600.0, 86399.0, 86399.98}) {
    // The second start reaches midnight one second into the run, the third within its first clock
    // tick.
    SCOPED_TRACE(startSeconds);
    CountdownRun run(startSeconds);

    // Holds 45 down to 1. The 0 is missing because the field returns in the pass that prints it,
    // without another wait that could log it. Asserted, as the loops below index the log.
    ASSERT_EQ(run.changes.size(), 45u);
    for (int k = 0; k < 45; ++k) {
      EXPECT_EQ(run.changes[k].shown, console::formatNumber3(45 - k));
      // The 45 was there before the start and has no time to check.
      if (k > 0) {
        EXPECT_NEAR(run.changes[k].at - run.start, k - 0.5, Tick) << "value " << 45 - k;
      }
    }
    EXPECT_EQ(TextAt(run.vc.screen(), SecondsRow, ValueColumn, 3), "  0");
    EXPECT_EQ(run.vc.screen().at(SecondsRow, ValueColumn).attr, WhiteOnBrown);
    EXPECT_NEAR(run.end - run.start, 44.5, Tick) << "ends in the pass that shows 0";
    EXPECT_EQ(game::SecondsLeft, 0);
    EXPECT_EQ(run.exitKey, 13);
    EXPECT_EQ(run.text, "A...D");

    const auto& tones = run.vc.machine.toneLog();
    // One tone for each step down, from 44 to 0.
    ASSERT_EQ(tones.size(), 45u);
    for (int k = 0; k < 45; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(tones[k].tone.frequency, 250);
      EXPECT_EQ(tones[k].tone.ticks, 0.2);
      // Tone k sounds with the value 44 - k, which is entry k + 1 of the log. The last belongs to
      // the 0, which has no entry, so the end of the run stands in for it.
      EXPECT_EQ(tones[k].start, k < 44 ? run.changes[k + 1].at : run.end);
    }
  }
}

// The display prints in its own colours at another place while the field is open, so the cursor
// has to be put back. The colour is not: a field opened in yellow on blue is black on grey once it
// is printed again after a tick.
TEST(AnswerFieldCountdown, TheSecondsDisplayLeavesTheFieldBlackOnGreyWithItsCursor) {
  console::VirtualConsole vc;
  vc.machine.setTimeLimit(vc.machine.clock() + 10);
  game::SecondsLeft = 45;
  console::setColor(14, 1);
  int stage = 0;
  vc.machine.onWait([&] {
    const console::Screen& screen = vc.screen();
    if (stage == 0) {
      vc.machine.pressKey(Right);
      vc.machine.pressKey(Right);
      // Waits before the first tick match neither of the next branches and pass without action.
      stage = 1;
    } else if (stage == 1 && game::SecondsLeft == 44) {
      EXPECT_EQ(TextAt(screen, SecondsRow, ValueColumn, 3), " 44");
      EXPECT_EQ(screen.at(SecondsRow, ValueColumn).attr, WhiteOnBrown);
      EXPECT_EQ(screen.at(Row, Column).attr, YellowOnBlue) << "not redrawn by the display";
      EXPECT_TRUE(screen.cursorVisible());
      EXPECT_EQ(screen.cursorRow(), Row);
      EXPECT_EQ(screen.cursorColumn(), Column + 2);
      vc.machine.type("x");
      stage = 2;
    } else if (stage == 2) {
      // The one typed letter printed all five cells again, now in the colours left by the display.
      for (int cell = 0; cell < 5; ++cell)
        EXPECT_EQ(screen.at(Row, Column + cell).attr, BlackOnGrey);
      vc.machine.pressKey(Enter);
      stage = 3;
    }
  });
  std::string text = "A...D";
  std::int16_t exitKey = 0;

  game::EditField(Row, Column, 5, text, exitKey, 0);

  EXPECT_EQ(stage, 3);
  EXPECT_EQ(text, "A.X.D");
}

// Each pass takes at most one second off, however many went by. Five passes about 3 seconds apart
// make 15 seconds, where an undisturbed field would end after 4.5.
TEST(AnswerFieldCountdown, ASecondSkippedWhileTheLoopStalledCostsOnlyOne) {
  console::VirtualConsole vc;
  vc.machine.setTimeLimit(vc.machine.clock() + 120);
  // A full tone queue holds up each tick's sound() until a 3-second tone has ended, so
  // the rounded elapsed time moves by about three between passes.
  for (int i = 0; i < console::ToneQueue::Capacity; ++i) console::sound(440, 3 * 18.2065);
  std::vector<std::string> shown;
  vc.machine.onWait([&] {
    const std::string now = TextAt(vc.screen(), SecondsRow, ValueColumn, 3);
    // Notes changes only, since several waits may see the same value.
    if (shown.empty() || shown.back() != now) shown.push_back(now);
  });
  const double start = vc.machine.clock();
  game::SecondsLeft = 5;
  std::string text = "A...D";
  std::int16_t exitKey = 0;

  game::AnswerField(text, Row, Column, 5, exitKey);

  // The 0 is printed in the pass that returns, after the last wait, so it is added by hand.
  shown.push_back(TextAt(vc.screen(), SecondsRow, ValueColumn, 3));
  // Begins with blanks because nothing printed the opening 5, and the field does not do so itself.
  EXPECT_EQ(shown, (std::vector<std::string>{"   ", "  4", "  3", "  2", "  1", "  0"}));
  EXPECT_NEAR(vc.machine.clock() - start, 15, 0.5);
  EXPECT_EQ(game::SecondsLeft, 0);
  EXPECT_EQ(exitKey, 13);
}

// With 0 or less on the clock the field still pads and draws its text, but it takes no key, sounds
// no tone and leaves the seconds display alone.
TEST(AnswerFieldCountdown, OpenedWithNoTimeLeftReturnsAtOnceWithoutReadingKeys) {
  for (std::int16_t secondsLeft : {0, -3}) {
    SCOPED_TRACE(secondsLeft);
    console::VirtualConsole vc;
    // The limit is the present moment, so the call has no time to wait in.
    vc.machine.setTimeLimit(vc.machine.clock());
    console::setColor(15, 6);
    console::locate(SecondsRow, ValueColumn, false);
    console::print("###");
    vc.machine.type("x");
    console::setColor(0, 7);
    game::SecondsLeft = secondsLeft;
    std::string text = "A.D";
    std::int16_t exitKey = 0;

    game::EditField(Row, Column, 4, text, exitKey, 0);

    EXPECT_EQ(exitKey, 13);
    EXPECT_EQ(text, "A.D ");
    EXPECT_EQ(TextAt(vc.screen(), Row, Column, 4), "A.D ");
    // A negative value stays as it was and is not raised to 0.
    EXPECT_EQ(game::SecondsLeft, secondsLeft);
    EXPECT_EQ(TextAt(vc.screen(), SecondsRow, ValueColumn, 3), "###");
    EXPECT_TRUE(vc.machine.toneLog().empty());
    // The key queued before the call is still there for the next reader.
    EXPECT_EQ(console::readKey(), "x");
  }
}

// Time running out does not undo the typing: the text comes back as it stands, with exit key 13,
// just as Enter would give it.
TEST(AnswerFieldCountdown, TimeUpReturnsWhatWasTypedAndLeavesALastMomentKeyWaiting) {
  // A first run finds the clock of the field's last pass; in the second a key arrives then.
  double lastPass = 0;
  {
    // Both consoles start at the same clock time, so the end found here holds for the second run,
    // provided that typing does not shift the countdown. The clock is compared again below.
    console::VirtualConsole vc;
    game::SecondsLeft = 2;
    std::string text = "A..D";
    std::int16_t exitKey = 0;
    game::EditField(Row, Column, 6, text, exitKey, 0);
    lastPass = vc.machine.clock();
  }
  console::VirtualConsole vc;
  vc.machine.setTimeLimit(lastPass);
  vc.machine.type("ab");
  // Arrives at the very moment of the last pass, in which the field must end without taking it.
  vc.machine.type("z", lastPass);
  game::SecondsLeft = 2;
  std::string text = "A..D";
  std::int16_t exitKey = 0;

  game::EditField(Row, Column, 6, text, exitKey, 0);

  EXPECT_EQ(vc.machine.clock(), lastPass);
  EXPECT_EQ(exitKey, 13);
  EXPECT_EQ(game::SecondsLeft, 0);
  EXPECT_EQ(text, "AB.D  ");
  EXPECT_EQ(TextAt(vc.screen(), SecondsRow, ValueColumn, 3), "  0");
  // One for the 1 and one for the 0.
  EXPECT_EQ(vc.machine.toneLog().size(), 2u);
  EXPECT_TRUE(vc.screen().cursorVisible());
  EXPECT_EQ(vc.screen().cursorColumn(), Column + 2);
  EXPECT_EQ(console::readKey(), "z");
}

namespace own_rules {

// Code page 437 bytes of the letters below.
constexpr char SharpS = '\xE1';

// The last argument chooses the rules for own lists. There the sharp s counts as SS, so six
// letters need seven cells and the template has five dots. An umlaut may be typed as itself or as
// two letters, so its field is one cell longer than its template.
TEST(AnswerRules, OwnAnswersAreGermanCapitalsAndTypeOnAPlainKeyboard) {
  const std::string strasse = std::string("stra") + SharpS + "e";
  const std::string baer = "B\x84r";  // Bär
  EXPECT_EQ(game::Capitals(strasse, true), "STRASSE");
  EXPECT_EQ(game::AnswerTemplate(strasse, true), "S.....E");
  EXPECT_EQ(game::AnswerFieldLength(strasse, true), 7);
  EXPECT_EQ(game::AnswerTemplate(baer, true), "B.R");
  EXPECT_EQ(game::AnswerFieldLength(baer, true), 4) << "room for BAER";
  // A small letter whose capital the code page lacks shows small: ABESSINIë.
  EXPECT_EQ(game::Capitals("Abessini\x89", true), "ABESSINI\x89");

  struct Case {
    // Some literals below are split after a hex escape because E and e are hex digits too and
    // would be read as part of it. Before an R no split is needed.
    std::string typed, answer;
    bool right;
  } const cases[] = {
      {"STRASSE", strasse, true},
      {"STRASSE  ", strasse, true},
      {"STRA\xE1"
       "E",
       strasse, true},
      {"STRASE", strasse, false},
      {"BAER", baer, true},
      {"B\x8ER", baer, true},
      {"B\x84R ", baer, true},
      {"BAR", baer, false},
      {"F\x9A"
       "SSE",
       "F\x81\xE1"
       "e",
       true},
      {"FUESSE",
       "F\x81\xE1"
       "e",
       true},
      {"goede  avond", "goede avond", false},
  };
  for (const Case& c : cases) {
    // Spaces after the typed word are ignored, as the padded field returns them; a doubled space
    // inside it is not.
    EXPECT_EQ(game::Matches(c.typed, c.answer, true), c.right)
        << tests::Escaped(c.typed) << " for " << tests::Escaped(c.answer);
  }

  // The built-in list shown German first keeps its rules: the field is the answer's size,
  // and only a-z fold.
  EXPECT_EQ(game::AnswerFieldLength("B\x8ER", false), 3);
  // Without the own-list rules the two-letter spelling of an umlaut does not match.
  EXPECT_FALSE(game::Matches("BAER", "B\x8ER", false));
  EXPECT_EQ(game::Capitals(strasse, false), std::string("STRA") + SharpS + "E");
  EXPECT_EQ(game::TypedText(SharpS, false), std::string(1, SharpS));
  EXPECT_EQ(game::TypedText('\x84', false), "\x84");
}

// Returns a string and not one character, because the sharp s fills two cells.
TEST(AnswerRules, AKeyEntersItsCapital) {
  struct Case {
    char key;
    std::string entered;
  } const cases[] = {
      {SharpS, "SS"},   {'\x84', "\x8E"}, {'\x81', "\x9A"},
      {'\x82', "\x90"}, {'\x89', "\x89"},  // ë: the code page has no capital Ë
      {'A', "A"},       {' ', " "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(game::TypedText(c.key, true), c.entered) << tests::Escaped(std::string(1, c.key));
  }
  // Capital letters the code page has only as small ones are typed as those.
  EXPECT_EQ(console::byteOf(U'Ë'), 0x89);
  EXPECT_EQ(console::byteOf(U'Ê'), 0x88);
  EXPECT_EQ(console::byteOf(U'ẞ'), 0xE1);
  // The code page has this letter neither as a capital nor as a small one, so there is no byte to
  // give.
  EXPECT_EQ(console::byteOf(U'Ã'), std::nullopt);
}

// The field of an own list: ß typed enters SS, small accents show as capitals, and the
// cells after the template take the rest.
TEST(AnswerField, AnOwnListsFieldTypesCapitalsAndSS) {
  struct Case {
    std::string shape;
    // The length of the field, which may exceed the shape: "B.R" in 4 cells takes all of "baer",
    // while the three keys with the umlaut leave the last cell blank.
    int length;
    std::string keys;
    std::string after;
  } const cases[] = {
      {"S.....E", 7, std::string("stra") + SharpS + "e", "STRASSE"},
      {"B.R", 4, "b\x84r", "B\x8ER "},
      {"B.R", 4, "baer", "BAER"},
  };
  for (const Case& c : cases) {
    console::VirtualConsole vc;
    vc.machine.setTimeLimit(vc.machine.clock() + 10);
    game::SecondsLeft = 45;
    // The keys are pressed at the first wait only; a later wait must not queue them twice.
    bool typed = false;
    vc.machine.onWait([&] {
      if (typed) return;
      for (char key : c.keys) vc.machine.pressKey(std::string(1, key));
      vc.machine.pressKey(Enter);
      typed = true;
    });
    std::string text = c.shape;
    std::int16_t exitKey = 0;
    // Here the last argument makes the field enter capitals by the own-list rules: the six keys of
    // the first case fill seven cells.
    game::AnswerField(text, Row, Column, c.length, exitKey, true);
    EXPECT_EQ(text, c.after) << c.after;
    EXPECT_EQ(TextAt(vc.screen(), Row, Column, c.length), c.after);
  }
}

// A word of an own list in a whole game: the template, what is typed, the right answer
// and the verdict as the learner sees them.
TEST(OwnListGame, StrasseIsRightForStrasseWithSharpS) {
  using namespace game::layout;
  const game::GameWords words{{{"die Stra\xE1"
                                "e",
                                "Stra\xE1"
                                "e"}},
                              true,
                              {}};
  // Both spellings must lead to the same screens, since the field turns either one into STRASSE.
  for (const std::string& typed : {std::string("strasse"), std::string("stra\xE1"
                                                                       "e")}) {
    const auto [asked, judged, seen] = game_test::PlayOneWord(words, typed);
    // Stops here if the word was not played through, as the two screens would then have nothing to
    // show.
    ASSERT_TRUE(seen) << tests::Escaped(typed);
    // Centred for 7 cells, the length in capitals, though the word has six letters.
    EXPECT_EQ(TextAt(asked, AnswerRow, CentredColumn(7), 7), "S.....E");
    EXPECT_EQ(TextAt(judged, AnswerRow, CentredColumn(7), 7), "STRASSE");
    EXPECT_EQ(TextAt(judged, RightAnswerRow, CentredColumn(7), 7), "STRASSE");
    // Looks through the whole row, so the test does not depend on where in it the verdict stands.
    EXPECT_NE(TextAt(judged, VerdictRow, 1, 79).find("GOED"), std::string::npos)
        << tests::Escaped(typed);
  }
}

}  // namespace own_rules

}  // namespace
}  // namespace game_test

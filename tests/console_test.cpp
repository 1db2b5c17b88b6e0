// The console's operations on the virtual machine: the buffer, the keyboard, the tone
// queue, the clock and the random source.
#include "console/console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "console/virtual_machine.h"

namespace {

using console::attributeOf;
using console::Cell;
using console::VirtualConsole;

// One tick in seconds, about 0.055, since 2000 s are 36413 ticks. Tone lengths are given in ticks,
// so the tests multiply by this to get clock times, and they also use it as the tolerance for
// waits.
constexpr double Tick = 1 / console::TicksPerSecond;

// The attribute byte keeps the foreground in bits 0 to 3, the background in bits 4 to 6 and
// blinking in bit 7. A foreground of 16 or more asks for blinking: 31 on 0 is 15 plus the blink
// bit, 0x8F, and 16 on 7 is 0x80 + 0x70 + 0 = 0xF0.
TEST(ConsoleAttributes, PackForegroundBackgroundAndBlink) {
  struct Case {
    int fg, bg;
    std::uint8_t attr;
  } const cases[] = {
      {7, 0, 0x07},  {0, 7, 0x70},  {14, 1, 0x1E}, {15, 6, 0x6F},
      {12, 0, 0x0C}, {31, 0, 0x8F}, {16, 7, 0xF0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(attributeOf(c.fg, c.bg), c.attr) << c.fg << " on " << c.bg;
    // The colour comes back without the blink part, so 31 reads as 15 and blinks() has to report
    // the rest.
    EXPECT_EQ(console::foregroundOf(c.attr), c.fg & 15);
    EXPECT_EQ(console::backgroundOf(c.attr), c.bg);
    EXPECT_EQ(console::blinks(c.attr), c.fg >= 16);
  }
}

TEST(ConsoleScreen, PrintWritesCurrentColoursAndAdvancesTheCursor) {
  VirtualConsole vc;
  console::setColor(14, 1);
  console::locate(8, 15, false);
  console::print("AB\xC9");
  EXPECT_EQ(vc.screen().at(8, 15), (Cell{'A', 0x1E}));
  EXPECT_EQ(vc.screen().at(8, 17), (Cell{0xC9, 0x1E}));
  // The cell after the text keeps the default grey on black: setColor affects later writes, not
  // what is already on the screen.
  EXPECT_EQ(vc.screen().at(8, 18), (Cell{' ', 0x07}));
  EXPECT_EQ(vc.screen().cursorRow(), 8);
  EXPECT_EQ(vc.screen().cursorColumn(), 18);
  EXPECT_FALSE(vc.screen().cursorVisible());
  console::newLine();
  EXPECT_EQ(vc.screen().cursorRow(), 9);
  EXPECT_EQ(vc.screen().cursorColumn(), 1);
}

TEST(ConsoleScreen, ClearFillsWithCurrentColoursAndHomesTheCursor) {
  VirtualConsole vc;
  console::setColor(15, 6);
  console::locate(20, 40, true);
  console::print("x");
  // The colours change after the "x" is written, so a clear that kept old attributes, or used the
  // earlier white on brown, would fail in the loop below.
  console::setColor(7, 0);
  console::clearScreen();
  for (int row = 1; row <= console::Rows; ++row) {
    for (int column = 1; column <= console::Columns; ++column) {
      ASSERT_EQ(vc.screen().at(row, column), (Cell{' ', 0x07})) << row << "," << column;
    }
  }
  EXPECT_EQ(vc.screen().cursorRow(), 1);
  EXPECT_EQ(vc.screen().cursorColumn(), 1);
}

// Printing 79 characters leaves the cursor in column 80 of the last row. A scroll would have moved
// the '=' signs to row 24, which is why that row is checked for a blank.
TEST(ConsoleScreen, A79CharacterLineLeavesColumn80AndDoesNotScroll) {
  VirtualConsole vc;
  console::locate(25, 1, false);
  console::print(std::string(79, '='));
  EXPECT_EQ(vc.screen().at(25, 79).ch, '=');
  EXPECT_EQ(vc.screen().at(25, 80).ch, ' ');
  EXPECT_EQ(vc.screen().at(24, 1).ch, ' ');
}

// From column 79, "a" and "b" fill the row and "c" wraps to row 2. From the last cell of the
// screen, "y" fits but "z" needs a new row, so the screen scrolls: "y" ends up in row 24 and "z"
// starts row 25.
TEST(ConsoleScreen, WritingPastColumn80WrapsAndPastRow25Scrolls) {
  VirtualConsole vc;
  console::locate(1, 79, false);
  console::print("abc");
  EXPECT_EQ(vc.screen().at(1, 80).ch, 'b');
  EXPECT_EQ(vc.screen().at(2, 1).ch, 'c');
  console::locate(25, 80, false);
  console::print("yz");
  EXPECT_EQ(vc.screen().at(24, 80).ch, 'y');
  EXPECT_EQ(vc.screen().at(25, 1).ch, 'z');
}

// Halves go towards the higher number, so 12.5 shows 13 and -0.5 shows 0 without a minus sign.
// Three columns is a minimum width: 1000 takes four and is not cut off.
TEST(ConsoleScreen, PrintNumber3RoundsHalvesUpwardAndPadsToThreeColumns) {
  struct Case {
    double value;
    const char* shown;
  } const cases[] = {
      {0, "  0"},   {45, " 45"},   {12.5, " 13"}, {12.4999, " 12"}, {2.0, "  2"},   {98, " 98"},
      {100, "100"}, {99.5, "100"}, {-0.5, "  0"}, {-1, " -1"},      {1000, "1000"},
  };
  for (const Case& c : cases) {
    VirtualConsole vc;
    console::locate(1, 1, false);
    console::printNumber3(c.value);
    std::string shown;
    for (int column = 1; column <= static_cast<int>(std::string(c.shown).size()); ++column) {
      shown += static_cast<char>(vc.screen().at(1, column).ch);
    }
    EXPECT_EQ(shown, c.shown) << c.value;
    // The loop reads just as many cells as are expected, so surplus output would go unnoticed
    // there. The cursor position catches it: " 45" must leave the cursor in column 4.
    EXPECT_EQ(vc.screen().cursorColumn(), 1 + static_cast<int>(shown.size())) << c.value;
  }
}

TEST(ConsoleKeyboard, ReadKeyGivesKeysInOrderAndSleepsOnlyWhenEmpty) {
  VirtualConsole vc;
  vc.machine.type("a");
  // An extended key is a NUL followed by a code. The string is built from a character list because
  // a plain literal would end at the NUL and come out empty.
  vc.machine.pressKey(std::string{'\0', 75});
  const double start = vc.machine.clock();
  EXPECT_TRUE(console::keyWaiting());
  EXPECT_TRUE(console::keyWaiting()) << "keyWaiting consumes nothing";
  EXPECT_EQ(console::readKey(), "a");
  EXPECT_EQ(console::readKey(), (std::string{'\0', 75}));
  EXPECT_EQ(vc.machine.clock(), start) << "no sleep while keys wait";
  EXPECT_EQ(console::readKey(), "");
  EXPECT_GT(vc.machine.clock(), start);
  EXPECT_LE(vc.machine.clock(), start + Tick + 1e-6) << "an empty read sleeps at most a tick";
}

// The key arrives a quarter tick into the wait and ends it at once, but the read that waited still
// returns an empty string. The key stays queued for the next read.
TEST(ConsoleKeyboard, AnEmptyReadWakesWhenAKeyArrivesBeforeTheTick) {
  VirtualConsole vc;
  const double start = vc.machine.clock();
  vc.machine.type("k", start + Tick / 4);
  EXPECT_EQ(console::readKey(), "");
  EXPECT_NEAR(vc.machine.clock(), start + Tick / 4, 1e-9);
  EXPECT_EQ(console::readKey(), "k");
}

TEST(ConsoleKeyboard, KeyWaitingNeverMovesTheClock) {
  VirtualConsole vc;
  const double start = vc.machine.clock();
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(console::keyWaiting());
  EXPECT_EQ(vc.machine.clock(), start);
}

TEST(ConsoleKeyboard, ReadingUntilEmptyDiscardsEveryWaitingKey) {
  VirtualConsole vc;
  vc.machine.type("12345");
  // The read that finds the queue empty ends the loop, and that read also sleeps, so draining the
  // keyboard moves the clock.
  while (!console::readKey().empty()) {
  }
  EXPECT_FALSE(console::keyWaiting());
}

// The reading is the start of the current tick. 1000 s is 18206.5 ticks, so the clock reads tick
// 18206, about 999.97 s, which is up to one tick behind but not ahead.
TEST(ConsoleClock, SecondsSinceMidnightIsQuantisedToTicks) {
  VirtualConsole vc(1000.0);
  const double t = console::secondsSinceMidnight();
  EXPECT_LE(t, 1000.0);
  EXPECT_GT(t, 1000.0 - Tick);
  EXPECT_NEAR(t * console::TicksPerSecond, std::round(t * console::TicksPerSecond), 1e-6);
  // Successive empty reads walk the clock one tick at a time.
  double last = t;
  for (int i = 0; i < 20; ++i) {
    console::readKey();
    // This clock read also keeps the steps at one tick. With nothing between two empty reads, the
    // second would wait for a key alone.
    const double now = console::secondsSinceMidnight();
    EXPECT_NEAR(now - last, Tick, 1e-6) << "read " << i;
    last = now;
  }
}

// Starting one second before midnight, a two-second delay reads about 86401 and not 1, so
// differences between readings stay positive across midnight.
TEST(ConsoleClock, RunsOnPastMidnightWithoutWrapping) {
  VirtualConsole vc(86400.0 - 1.0);
  console::delaySeconds(2);
  EXPECT_GT(console::secondsSinceMidnight(), 86400.0);
  EXPECT_NEAR(console::secondsSinceMidnight(), 86401.0, 2 * Tick);
}

// A delay ends on a tick boundary counted from the tick in which it began. One second becomes 19
// ticks, and the part of the first tick already gone is not added back, so the wait may fall
// slightly short of the requested time.
TEST(ConsoleClock, DelaySecondsWaitsThatManyTicks) {
  for (double seconds : {0.0, 1.0, 3.0}) {
    VirtualConsole vc;
    const double start = vc.machine.clock();
    console::delaySeconds(seconds);
    const double waited = vc.machine.clock() - start;
    EXPECT_GE(waited, seconds - Tick) << seconds;
    EXPECT_LE(waited, seconds + Tick) << seconds;
  }
}

TEST(ConsoleRandom, StaysInsideTheHalfOpenUnitIntervalAndCoversIt) {
  VirtualConsole vc;
  console::randomize(12345.678);
  std::set<int> indexes;
  for (int i = 0; i < 200000; ++i) {
    const double r = console::random();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    // This maps a draw to an index from 1 to 734; a draw of exactly 1.0 would give 735. With
    // 200000 draws, about 272 fall on each index, enough to expect all of them to appear.
    indexes.insert(1 + static_cast<int>(std::floor(734 * r)));
  }
  EXPECT_EQ(indexes.size(), 734u) << "every index 1..734 drawn";
  EXPECT_EQ(*indexes.begin(), 1);
  EXPECT_EQ(*indexes.rbegin(), 734);
}

TEST(ConsoleRandom, RandomizeRestartsAReproducibleSequence) {
  VirtualConsole vc;
  auto draw = [] {
    std::vector<double> values;
    for (int i = 0; i < 10; ++i) values.push_back(console::random());
    return values;
  };
  console::randomize(40000.5);
  const auto first = draw();
  console::randomize(40000.5);
  EXPECT_EQ(draw(), first);
  // The two seeds differ by 0.05 s, less than a tick, so the fraction of the seed must count too.
  console::randomize(40000.55);
  EXPECT_NE(draw(), first);
}

// A tone is logged when it is queued, with the start it will have, so the whole schedule can be
// read before the clock has moved. Lengths are in ticks: 0.2 ticks is about 0.011 s.
TEST(ConsoleTones, PlayBackToBackInTheOrderQueued) {
  VirtualConsole vc;
  const double start = vc.machine.clock();
  console::sound(500, 2);
  console::sound(800, 2);
  console::sound(250, 0.2);
  EXPECT_EQ(vc.machine.clock(), start) << "sound returns at once";
  const auto& log = vc.machine.toneLog();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].tone.frequency, 500);
  EXPECT_EQ(log[1].tone.frequency, 800);
  EXPECT_EQ(log[2].tone.frequency, 250);
  EXPECT_DOUBLE_EQ(log[0].start, start);
  EXPECT_DOUBLE_EQ(log[1].start, log[0].end());
  EXPECT_DOUBLE_EQ(log[2].start, log[1].end());
  EXPECT_NEAR(log[2].tone.seconds(), 0.011, 0.0005);
}

// The queue holds 32 tones, and one more call blocks until the first has ended. The new tone still
// joins the end of the queue without a gap: 32 tones of 2 ticks put its start 64 ticks after the
// beginning.
TEST(ConsoleTones, TheThirtyThirdPendingToneWaitsForTheFirstToEnd) {
  VirtualConsole vc;
  const double start = vc.machine.clock();
  for (int i = 0; i < 32; ++i) console::sound(100, 2);
  EXPECT_EQ(vc.machine.clock(), start);
  console::sound(200, 2);
  const double firstEnd = start + 2 * Tick;
  EXPECT_GE(vc.machine.clock(), firstEnd - 1e-9);
  EXPECT_LE(vc.machine.clock(), firstEnd + Tick);
  EXPECT_EQ(vc.machine.toneLog().back().tone.frequency, 200);
  EXPECT_NEAR(vc.machine.toneLog().back().start, start + 32 * 2 * Tick, 1e-9);
}

TEST(ConsoleTones, EndProgramLetsTheQueuePlayOutThenFinishes) {
  VirtualConsole vc;
  console::sound(100, 2);
  console::sound(100, 10);
  // The end is taken before endProgram, which must not return until the clock has reached it.
  const double end = vc.machine.toneLog().back().end();
  EXPECT_FALSE(vc.machine.finished());
  console::endProgram();
  EXPECT_TRUE(vc.machine.finished());
  EXPECT_GE(vc.machine.clock(), end);
  EXPECT_LE(vc.machine.clock(), end + Tick);
}

TEST(ConsoleTones, EndProgramWithAnEmptyQueueDoesNotWait) {
  VirtualConsole vc;
  const double start = vc.machine.clock();
  console::endProgram();
  EXPECT_TRUE(vc.machine.finished());
  EXPECT_EQ(vc.machine.clock(), start);
}

// Counted from the start, the plain tone lasts from tick 0 to 2 and the bell tones begin at 2 and
// 4. The first delay ends between those two starts, so one bell has rung by then.
TEST(ConsoleTones, BellTonesRingTheBellOnceEachWhenTheirTurnComes) {
  VirtualConsole vc(1000.01);
  console::sound(500, 2);        // not a bell tone
  console::sound(100, 2, true);  // starts after the first
  console::sound(100, 2, true);
  EXPECT_EQ(vc.machine.bellsRung(), 0) << "the first bell tone has not begun";
  console::delaySeconds(3 * Tick);  // past the first bell's start, before the second's
  EXPECT_EQ(vc.machine.bellsRung(), 1);
  console::delaySeconds(1);
  EXPECT_EQ(vc.machine.bellsRung(), 2);
  console::endProgram();
  EXPECT_EQ(vc.machine.bellsRung(), 2);
}

// The hook runs at the beginning of a wait. In the third wait it types the key, which the
// following read takes without waiting again, so the count stays at 3.
TEST(ConsoleWaits, TheTestHookRunsBeforeTheClockMoves) {
  VirtualConsole vc;
  int waits = 0;
  vc.machine.onWait([&] {
    if (++waits == 3) vc.machine.type("x");
  });
  std::string key;
  while ((key = console::readKey()).empty()) {
  }
  EXPECT_EQ(key, "x");
  EXPECT_EQ(waits, 3);
}

TEST(ConsoleWaits, WaitingPastTheTimeLimitThrows) {
  VirtualConsole vc;
  // The limit is a point on the virtual clock, not a duration. It turns a loop that would wait
  // forever into an exception.
  vc.machine.setTimeLimit(vc.machine.clock() + 1);
  EXPECT_THROW(console::delaySeconds(5), console::VirtualTimeLimit);
}

}  // namespace

// How long the console sleeps: for a key alone where only a key can change anything, to a
// known deadline where one is known, and never past a bell tone's turn. The virtual
// machine notes the deadline of every wait.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/virtual_machine.h"
#include "game/game_layout.h"
#include "shell/program.h"
#include "vocabulary/vocabulary.h"

namespace {

using console::VirtualConsole;
using console::WaitForKey;

constexpr double Tick = 1 / console::TicksPerSecond;

// The start of the tick after the one `seconds` lies in, as a wait's deadline.
double NextTick(double seconds) {
  // Built from the console's own tick functions rather than by adding Tick, because the tests
  // compare deadlines for exact equality. For example, 1000.01 s lies in tick 18206, so the result
  // is the start of tick 18207, about 1000.027 s.
  return console::tickStart(console::tickOf(seconds) + 1);
}

// After one empty read, a second can sleep until a key comes, since nothing else in the program
// can have changed. An operation in between shows that the program is doing something besides
// reading keys, so the next empty read goes back to waiting one tick.
TEST(ConsoleKeyOnlyWait, ASecondEmptyReadWaitsForAKeyUnlessAnOperationCameBetween) {
  struct Case {
    const char* name;
    std::function<void()> between;
    bool keyOnly;
  };
  const Case cases[] = {
      {"nothing", [] {}, true},
      {"a clock read", [] { console::secondsSinceMidnight(); }, false},
      {"setColor", [] { console::setColor(15, 0); }, false},
      {"locate", [] { console::locate(3, 4, true); }, false},
      {"print", [] { console::print("x"); }, false},
      {"printNumber3", [] { console::printNumber3(7); }, false},
      {"newLine", [] { console::newLine(); }, false},
      {"clearScreen", [] { console::clearScreen(); }, false},
      {"a tone", [] { console::sound(250, 0.2); }, false},
      {"a random number", [] { console::random(); }, false},
      {"randomize", [] { console::randomize(3); }, false},
      {"keyWaiting", [] { console::keyWaiting(); }, false},
      {"a zero delay", [] { console::delaySeconds(0); }, false},
      {"a read with a wake-up time", [] { console::readKeyUntil(0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualConsole vc(1000.01);
    // This first empty read sets up the state under test: without it, the later read would wait
    // one tick in every case.
    ASSERT_EQ(console::readKey(), "");
    c.between();
    // Recording starts after the operation because some operations wait themselves, such as
    // readKeyUntil(0). The clock is read here for the same reason.
    vc.machine.recordWaits();
    const double before = vc.machine.clock();
    ASSERT_EQ(console::readKey(), "");
    ASSERT_EQ(vc.machine.waitDeadlines().size(), 1u);
    if (c.keyOnly) {
      EXPECT_EQ(vc.machine.waitDeadlines()[0], WaitForKey);
    } else {
      EXPECT_EQ(vc.machine.waitDeadlines()[0], NextTick(before));
    }
  }
}

// The first read waits a tick, the second waits for the key and returns empty when it arrives 30 s
// in, and the third takes the key without a wait. That is why three reads leave two deadlines.
TEST(ConsoleKeyOnlyWait, AReadKeyLoopSleepsUntilTheKeyAndTheNextReadTakesIt) {
  VirtualConsole vc(1000.01);
  const double start = vc.machine.clock();
  vc.machine.type("q", start + 30);
  vc.machine.recordWaits();
  EXPECT_EQ(console::readKey(), "");
  EXPECT_EQ(console::readKey(), "") << "the wait that the key ends";
  EXPECT_EQ(vc.machine.clock(), start + 30);
  EXPECT_EQ(console::readKey(), "q");
  EXPECT_EQ(vc.machine.waitDeadlines(), (std::vector<double>{NextTick(start), WaitForKey}));

  // Recording again begins a new list. Taking "q" has ended the run of empty reads, so the
  // sequence starts over with a one-tick wait. No key is due now, yet the virtual machine still
  // returns from a wait for a key alone.
  vc.machine.recordWaits();
  EXPECT_EQ(console::readKey(), "") << "after a key, the first empty read waits a tick";
  EXPECT_EQ(console::readKey(), "");
  EXPECT_EQ(console::readKey(), "");
  EXPECT_EQ(vc.machine.waitDeadlines(),
            (std::vector<double>{NextTick(start + 30), WaitForKey, WaitForKey}));
}

// A bell has to be rung at the moment its tone begins, so the console must be awake then. Plain
// tones need no such attention, and the end of the last one does not appear among the deadlines.
TEST(ConsoleKeyOnlyWait, OnlyABellToneStillToPlayShortensIt) {
  VirtualConsole vc(1000.01);
  const double start = vc.machine.clock();
  vc.machine.type("q", start + 10);
  console::sound(500, 2);        // no bell: ends at 2 ticks, where the bell tone begins
  console::sound(100, 2, true);  // rings as it begins
  console::sound(250, 0.2);      // behind the bell tone
  const auto& log = vc.machine.toneLog();
  vc.machine.recordWaits();
  std::vector<int> bellsAtEachWait;
  // The hook runs before the clock moves, so it sees the bells rung up to the beginning of that
  // wait. The second wait ends at the bell tone's start, and the third is the first to find the
  // bell rung.
  vc.machine.onWait([&] { bellsAtEachWait.push_back(vc.machine.bellsRung()); });
  while (console::readKey().empty()) {
  }

  EXPECT_EQ(vc.machine.waitDeadlines(),
            (std::vector<double>{NextTick(start), log[1].start, log[2].start, WaitForKey}))
      << "a tick, the bell tone's start, its end, then the key";
  EXPECT_EQ(bellsAtEachWait, (std::vector<int>{0, 0, 1, 1})) << "the bell rang as it began";
  EXPECT_EQ(vc.machine.bellsRung(), 1);
}

TEST(ConsoleKeyOnlyWait, ToneQueueEndsStillWakeTheFullQueueAndTheEnd) {
  VirtualConsole vc(1000.01);
  // One tone more than the queue can hold, so the last call has to wait until the first tone ends.
  for (int n = 0; n < console::ToneQueue::Capacity + 1; ++n) console::sound(300, 1);
  const auto& log = vc.machine.toneLog();
  EXPECT_EQ(vc.machine.clock(), log.front().end()) << "the 33rd tone waited for the first";
  vc.machine.recordWaits();
  console::endProgram();
  EXPECT_EQ(vc.machine.clock(), log.back().end());
  EXPECT_TRUE(vc.machine.finished());
  // No key is coming here, so a wait for a key alone would miss the end of the queue that the
  // program is waiting for.
  for (double deadline : vc.machine.waitDeadlines()) EXPECT_NE(deadline, WaitForKey);
}

TEST(ConsoleDeadlineWait, APauseSleepsOnceToTheTickAtWhichItEnds) {
  for (double seconds : {0.05, 1.0, 3.0, 45.5}) {
    SCOPED_TRACE(seconds);
    VirtualConsole vc(7777.7);
    const double start = vc.machine.clock();
    // The length is rounded up to whole ticks and counted from the tick the start lies in: 0.05 s
    // is 0.91 ticks and becomes 1, 3 s is 54.6 and becomes 55. A single recorded deadline shows
    // that the pause does not wake at the ticks in between.
    const double end = console::tickStart(
        console::tickOf(start) +
        static_cast<console::Tick>(std::ceil(seconds * console::TicksPerSecond)));
    vc.machine.recordWaits();
    console::delaySeconds(seconds);
    EXPECT_EQ(vc.machine.clock(), end);
    EXPECT_EQ(vc.machine.waitDeadlines(), (std::vector<double>{end}));
  }
}

TEST(ConsoleDeadlineWait, APauseWakesForAKeyAndForABellButEndsOnTime) {
  VirtualConsole vc(1000.01);
  const double start = vc.machine.clock();
  // Three seconds are 54.6 ticks, rounded up to 55.
  const double end = console::tickStart(console::tickOf(start) + 55);
  vc.machine.type("k", start + 1);
  console::sound(500, 2);
  console::sound(100, 2, true);
  const auto& log = vc.machine.toneLog();
  vc.machine.recordWaits();
  console::delaySeconds(3);

  EXPECT_EQ(vc.machine.clock(), end);
  // The bell tone runs from about 0.11 to 0.22 s, before the key at 1 s. The key then interrupts
  // the wait for the end, and the pause waits again for the same deadline instead of returning
  // early.
  EXPECT_EQ(vc.machine.waitDeadlines(), (std::vector<double>{log[1].start, log[1].end(), end, end}))
      << "the bell tone's start and end, then the end, cut short once by the key";
  EXPECT_EQ(vc.machine.bellsRung(), 1);
  EXPECT_EQ(console::readKey(), "k") << "the key is kept for later";
}

TEST(ConsoleDeadlineWait, ReadKeyUntilWakesInTheFirstTickThatReachesTheTime) {
  VirtualConsole vc(86399.5);  // the clock runs on past midnight
  std::mt19937 random(15);
  std::uniform_real_distribution<double> ahead(0, 2);
  // Readings already lie on tick starts, so the product is a whole number apart from rounding
  // error. Rounding to the nearest absorbs that error, where truncating could land one tick too
  // low.
  auto tickOf = [](double reading) { return std::lround(reading * console::TicksPerSecond); };
  for (int n = 0; n < 300; ++n) {
    const double before = console::secondsSinceMidnight();
    const double wakeAt = before + ahead(random);
    EXPECT_EQ(console::readKeyUntil(wakeAt), "");
    const double reading = console::secondsSinceMidnight();
    EXPECT_GE(reading, wakeAt) << n;
    // A wait lasts at least until the next tick, even if the requested time comes sooner. Lateness
    // can therefore be judged only when more than one tick has passed: then the tick before the
    // reading must still lie short of wakeAt.
    if (tickOf(reading) > tickOf(before) + 1) {
      EXPECT_LT(reading - Tick, wakeAt) << n << ": woken a tick late";
    }
  }
}

TEST(ConsoleDeadlineWait, ReadKeyUntilWaitsAtLeastATickAndAKeyEndsIt) {
  VirtualConsole vc(1000.01);
  const double start = vc.machine.clock();
  vc.machine.recordWaits();
  // A wake-up time in the past still waits for the next tick, so a loop that passes an old time
  // cannot spin without moving the clock.
  EXPECT_EQ(console::readKeyUntil(start - 5), "");
  EXPECT_EQ(vc.machine.waitDeadlines().back(), NextTick(start)) << "a time already past";

  vc.machine.type("z", start + 0.3);
  // The key ends this wait 0.3 s in, well before the requested time, and is left for the next
  // call, which returns it without moving the clock.
  EXPECT_EQ(console::readKeyUntil(start + 1), "");
  EXPECT_EQ(vc.machine.clock(), start + 0.3);
  EXPECT_EQ(console::readKeyUntil(start + 1), "z");
  EXPECT_EQ(vc.machine.clock(), start + 0.3);
}

// ---- The whole program: which states sleep for a key alone ----

enum class State { Title, Menu, Instructions, Field, Pause, Prompt, Other };

// Joins the characters of one row, leaving out the colours, so that a screen can be recognised by
// its text wherever in the row it stands.
std::string RowText(const console::Screen& screen, int row) {
  std::string text;
  for (int column = 1; column <= console::Columns; ++column) {
    text += static_cast<char>(screen.at(row, column).ch);
  }
  return text;
}

// Tells the program's state from the screen alone. The first match wins, so the order matters: a
// visible cursor in the answer row counts as a field even if a verdict is still showing, and a
// screen that matches nothing becomes Other, which the test reports as a failure.
State StateOf(const console::Screen& screen) {
  auto shows = [&](int row, const char* text) {
    return RowText(screen, row).find(text) != std::string::npos;
  };
  if (shows(15, "Druk op een willekeurige toets")) return State::Title;
  if (shows(6, "INSTRUKTIES")) return State::Instructions;
  if (shows(9, "HOOFDMENU")) return State::Menu;
  if (shows(game::layout::PromptRow, "Druk op ESCAPE")) return State::Prompt;
  if (screen.cursorVisible() && screen.cursorRow() == game::layout::AnswerRow) return State::Field;
  if (shows(game::layout::VerdictRow, "FOUT")) return State::Pause;
  return State::Other;
}

// One stay in a state: its waits' deadlines and how long it lasted.
struct Stay {
  State state;
  double from = 0, to = 0;
  std::vector<double> deadlines;
};

// Plays a whole session from the wait hook: the hook recognises the screen, schedules one key for
// it and notes the deadline of the wait. The deadlines are checked after the program has ended.
TEST(ProgramWaits, TheFixedScreensSleepForAKeyAloneTheGameNever) {
  VirtualConsole vc;
  vocabulary::LoadVocabulary();
  // An hour is ample: 50 questions of 2.3 s with pauses of 3 s take under five minutes. A program
  // that hung would run into the limit and throw.
  vc.machine.setTimeLimit(vc.machine.clock() + 3600);
  vc.machine.recordWaits();
  std::vector<Stay> stays;
  int menus = 0;
  // Each screen is left alone for a while before its key: 2.3 s of a running countdown,
  // which Enter then ends with a wrong answer.
  vc.machine.onWait([&] {
    const State state = StateOf(vc.screen());
    const double now = vc.machine.clock();
    // A new stay begins when the state changes, and its key is scheduled just then. Typing on each
    // wait would leave extra keys queued for later screens. Questions are counted separately
    // because a pause lies between them.
    if (stays.empty() || stays.back().state != state) {
      stays.push_back(Stay{state, now, now, {}});
      if (state == State::Title) vc.machine.type(" ", now + 2);
      if (state == State::Menu)
        vc.machine.type(++menus == 1 ? "2" : menus == 2 ? "1" : "9", now + 2);
      if (state == State::Instructions || state == State::Prompt) vc.machine.type("\x1B", now + 2);
      if (state == State::Field) vc.machine.type("\r", now + 2.3);
    }
    stays.back().to = now;
    // The deadline is noted before the hook runs, so the last entry belongs to the wait about to
    // begin.
    stays.back().deadlines.push_back(vc.machine.waitDeadlines().back());
  });

  shell::RunProgram();

  ASSERT_TRUE(vc.machine.finished());
  int fields = 0, pauses = 0;
  for (const Stay& stay : stays) {
    SCOPED_TRACE("state " + std::to_string(static_cast<int>(stay.state)) + " at " +
                 std::to_string(stay.from));
    switch (stay.state) {
      case State::Title:
      case State::Menu:
      case State::Instructions:
      case State::Prompt:
        // One tick after the first empty read, then one wait until the key.
        EXPECT_EQ(stay.deadlines.size(), 2u);
        EXPECT_EQ(stay.deadlines.back(), WaitForKey);
        break;
      case State::Field:
        ++fields;
        // Woken when the shown second changes (at 0.5 and 1.5 s) and by the key.
        EXPECT_EQ(stay.deadlines.size(), 3u);
        // A wait for a key alone would stop the countdown on the screen until the player typed
        // something.
        for (double deadline : stay.deadlines) EXPECT_NE(deadline, WaitForKey);
        break;
      case State::Pause:
        ++pauses;
        EXPECT_EQ(stay.deadlines.size(), 1u) << "one wait, to the pause's end";
        // The pause is 55 ticks counted from a tick's start, so it can differ from 3 s by a
        // fraction of a tick.
        EXPECT_NEAR(stay.deadlines.front() - stay.from, 3, Tick);
        break;
      case State::Other:
        ADD_FAILURE() << "a wait on a screen of no known state";
        break;
    }
  }
  // Every question is answered wrongly, so there are as many pauses as fields. The menu appears
  // three times: at first, after the instructions and after the game, where "9" ends the program.
  EXPECT_EQ(fields, 50);
  EXPECT_EQ(pauses, 50);
  EXPECT_EQ(menus, 3);
}

}  // namespace

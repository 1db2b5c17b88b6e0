// The day's work of --learn: the order ChooseWords gives (due by risk, new pairs up to the
// day's limit, practice ahead, the end of a list) and the misses GameOrder brings back, as
// tables on hand-made states; the answer's time kept; and the game's side of it on the
// virtual machine: own lists drawn in rounds, a game that ends when its list has nothing
// more, --time, and a whole learn-mode run with its day's work and its misses shown.
#include "learning/learning_chooser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "console/memory_storage.h"
#include "console/virtual_machine.h"
#include "game/game.h"
#include "learning/box_ladder.h"
#include "learning/drill.h"
#include "learning/progress_format.h"
#include "learning/schedule.h"
#include "shell/program.h"
#include "shell/progress_report.h"
#include "tests/game_test_player.h"

namespace {

using game::Judgement;
using learning::PairProgress;
using vocabulary::Direction;
using vocabulary::WordPair;

constexpr console::Day Today = 20455;  // 2026-01-02

// A pair last answered right `daysAgo` days ago, in `box` 2..5: the box ladder waits
// BoxDays[box] days, and a memory model holds it for the same stability, due the day it
// runs out. So both schedules agree on what is due and on what is most at risk (the
// longest past its stability, relative to it).
PairProgress Asked(int box, int daysAgo, bool firstToday = false) {
  PairProgress p;
  p.right = 1;
  p.lastAsked = Today - daysAgo;
  p.firstAsked = firstToday ? Today : Today - daysAgo - 30;
  p.difficulty = 5;
  p.stability = learning::BoxDays[static_cast<std::size_t>(box)];
  p.due = p.lastAsked + learning::BoxDays[static_cast<std::size_t>(box)];
  return p;
}

// A record per pair; none for a pair never asked.
struct ListState {
  std::vector<std::optional<PairProgress>> pairs;
  learning::ListProgress records() const {
    learning::ListProgress records;
    for (const auto& p : pairs) records.push_back(p ? &*p : nullptr);
    return records;
  }
};

std::vector<std::optional<PairProgress>> Fresh(int count) {
  return std::vector<std::optional<PairProgress>>(static_cast<std::size_t>(count));
}

std::vector<std::optional<PairProgress>> operator+(
    std::vector<std::optional<PairProgress>> a, const std::vector<std::optional<PairProgress>>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A stretch of a game's words: these pairs in this order, these in any order, or so many
// pairs never asked.
struct Stretch {
  enum Kind { inOrder, anyOrder, fresh } kind;
  std::vector<std::size_t> pairs;
  std::size_t count = 0;
};
Stretch InOrder(std::vector<std::size_t> pairs) {
  return {Stretch::inOrder, pairs, pairs.size()};
}
Stretch AnyOrder(std::vector<std::size_t> pairs) {
  return {Stretch::anyOrder, pairs, pairs.size()};
}
Stretch NewPairs(std::size_t count) {
  return {Stretch::fresh, {}, count};
}

struct ChooseCase {
  const char* what;
  std::vector<std::optional<PairProgress>> pairs;
  int count;
  int newPerDay;
  std::vector<Stretch> words;
};

std::vector<std::size_t> Range(std::size_t from, std::size_t to) {
  std::vector<std::size_t> range;
  for (std::size_t i = from; i < to; ++i) range.push_back(i);
  return range;
}

TEST(ChooseWords, TheDaysWorkInItsOrder) {
  // The due pairs of `mixed`, by how far past their stability: 2 (4x), 1 (2x), 3 (1.4x),
  // 0 (1x); 4 and 5 are not due, 4 first (due tomorrow, 5 in 13 days).
  const std::vector<std::optional<PairProgress>> mixed{Asked(2, 1),  Asked(4, 14), Asked(3, 12),
                                                       Asked(5, 20), Asked(3, 2),  Asked(5, 1)};
  std::vector<std::optional<PairProgress>> newToday;
  for (int i = 0; i < 3; ++i) newToday.push_back(Asked(2, 0, true));
  std::vector<std::optional<PairProgress>> limitUsed;
  for (int i = 0; i < 20; ++i) limitUsed.push_back(Asked(2, 0, true));

  const ChooseCase cases[] = {
      {"due by risk, not by box nor by age; then new, then ahead",
       mixed + Fresh(2),
       50,
       20,
       {InOrder({2, 1, 3, 0}), NewPairs(2), InOrder({4, 5})}},
      {"a short game keeps the most at risk", mixed + Fresh(2), 3, 20, {InOrder({2, 1, 3})}},
      {"the due before any new pair",
       mixed + Fresh(20),
       6,
       20,
       {InOrder({2, 1, 3, 0}), NewPairs(2)}},
      {"the day's limit counts the pairs first asked today",
       newToday + Fresh(25),
       50,
       20,
       {NewPairs(17), AnyOrder({0, 1, 2})}},
      {"no new pair once the limit is used",
       limitUsed + Fresh(5),
       50,
       20,
       {AnyOrder(Range(0, 20))}},
      {"new pairs up to the limit, beyond it none", Fresh(30), 50, 5, {NewPairs(5)}},
      {"no new pair at all with a limit of 0", Fresh(5), 50, 0, {}},
      {"practice ahead: the nearest to being due first",
       {Asked(5, 9), Asked(3, 2), Asked(4, 4)},
       50,
       20,
       {InOrder({1, 2, 0})}},
      {"the most at risk before the longest overdue",
       {Asked(5, 30), Asked(2, 4), Asked(3, 9)},
       50,
       20,
       {InOrder({1, 2, 0})}},
      {"practice ahead: of one due day the most at risk first",
       {Asked(3, 1), Asked(5, 12), Asked(4, 1), Asked(4, 5)},
       50,
       20,
       {InOrder({1, 3, 0, 2})}},
      {"practice ahead: the same, listed the other way",
       {Asked(4, 5), Asked(4, 1), Asked(5, 12), Asked(3, 1)},
       50,
       20,
       {InOrder({2, 0, 3, 1})}},
      {"the end of the list: each pair once",
       {Asked(2, 0), Asked(3, 0), Asked(4, 0)},
       50,
       20,
       {AnyOrder({0, 1, 2})}},
  };
  for (const ChooseCase& c : cases) {
    const ListState state{c.pairs};
    double r = 0.37;
    const auto words = learning::ChooseWords(state.records(), Today, c.count, c.newPerDay, [&] {
      r = r * 7.3 - static_cast<int>(r * 7.3);
      return r;
    });
    std::size_t total = 0;
    for (const Stretch& stretch : c.words) total += stretch.count;
    ASSERT_EQ(words.size(), total) << c.what << ": " << testing::PrintToString(words);
    std::set<std::size_t> seen(words.begin(), words.end());
    EXPECT_EQ(seen.size(), words.size()) << c.what << ": a pair twice";
    std::size_t at = 0;
    for (const Stretch& stretch : c.words) {
      const std::vector<std::size_t> part(words.begin() + static_cast<long>(at),
                                          words.begin() + static_cast<long>(at + stretch.count));
      switch (stretch.kind) {
        case Stretch::inOrder:
          EXPECT_EQ(part, stretch.pairs) << c.what << ", from word " << at + 1;
          break;
        case Stretch::anyOrder:
          EXPECT_EQ(std::set<std::size_t>(part.begin(), part.end()),
                    std::set<std::size_t>(stretch.pairs.begin(), stretch.pairs.end()))
              << c.what << ", from word " << at + 1;
          break;
        case Stretch::fresh:
          for (const std::size_t pair : part) {
            EXPECT_FALSE(c.pairs[pair].has_value()) << c.what << ": pair " << pair << " is not new";
          }
          break;
      }
      at += stretch.count;
    }
  }
}

TEST(ChooseWords, TheStatesAreWhatTheTableSaysOfThem) {
  // The table holds only if the schedule sees them so: due, and the order of risk.
  EXPECT_TRUE(learning::IsDue(Asked(2, 1), Today));
  EXPECT_FALSE(learning::IsDue(Asked(3, 2), Today));
  EXPECT_TRUE(learning::IsDue(Asked(3, 2), Today + 1));
  EXPECT_LT(learning::Retrievability(Asked(3, 12), Today),
            learning::Retrievability(Asked(4, 14), Today));
  EXPECT_LT(learning::Retrievability(Asked(4, 14), Today),
            learning::Retrievability(Asked(5, 20), Today));
  EXPECT_LT(learning::Retrievability(Asked(5, 20), Today),
            learning::Retrievability(Asked(2, 1), Today));
  EXPECT_LT(learning::Retrievability(Asked(2, 4), Today),
            learning::Retrievability(Asked(3, 9), Today));
  EXPECT_LT(learning::Retrievability(Asked(3, 9), Today),
            learning::Retrievability(Asked(5, 30), Today));
  EXPECT_LT(learning::DueDay(Asked(5, 30)), learning::DueDay(Asked(2, 4)));
  // Three due in two days, by risk.
  EXPECT_EQ(learning::DueDay(Asked(5, 12)), Today + 2);
  EXPECT_EQ(learning::DueDay(Asked(4, 5)), Today + 2);
  EXPECT_EQ(learning::DueDay(Asked(3, 1)), Today + 2);
  EXPECT_LT(learning::Retrievability(Asked(5, 12), Today),
            learning::Retrievability(Asked(4, 5), Today));
  EXPECT_LT(learning::Retrievability(Asked(4, 5), Today),
            learning::Retrievability(Asked(3, 1), Today));
}

TEST(ChooseWords, TheDaysWorkCounted) {
  const ListState state{{Asked(2, 1), Asked(4, 14), Asked(3, 2), Asked(5, 1), Asked(3, 1),
                         Asked(2, 0, true), std::nullopt, std::nullopt}};
  EXPECT_EQ(learning::CountDayWork(state.records(), Today, 20), (learning::DayWork{2, 2, 2}));
  // One first asked today counts against the limit.
  EXPECT_EQ(learning::CountDayWork(state.records(), Today, 2), (learning::DayWork{2, 1, 2}));
  EXPECT_EQ(learning::DueForecast(state.records(), Today, 7),
            (std::vector<int>{2, 1, 0, 0, 0, 0, 0}));
}

// ---- The misses of a game ----

struct OrderCase {
  const char* what;
  int planned;  // pairs 0, 1, ... in the plan
  int words;
  std::vector<double> random;  // drawn in turn, round and round
  // The pairs asked, each with whether it is answered right ('r') or missed ('m').
  std::vector<std::pair<std::size_t, char>> asked;
};

TEST(GameOrder, AMissComesBackFiveToTenWordsLaterUntilRight) {
  const OrderCase cases[] = {
      {"five words later at the least",
       10,
       50,
       {0.0},
       {{0, 'm'},
        {1, 'r'},
        {2, 'r'},
        {3, 'r'},
        {4, 'r'},
        {0, 'r'},
        {5, 'r'},
        {6, 'r'},
        {7, 'r'},
        {8, 'r'},
        {9, 'r'}}},
      {"ten words later at the most",
       12,
       50,
       {0.999},
       {{0, 'm'},
        {1, 'r'},
        {2, 'r'},
        {3, 'r'},
        {4, 'r'},
        {5, 'r'},
        {6, 'r'},
        {7, 'r'},
        {8, 'r'},
        {9, 'r'},
        {0, 'r'},
        {10, 'r'},
        {11, 'r'}}},
      {"missed again, back again",
       9,
       50,
       {0.0},
       {{0, 'm'},
        {1, 'r'},
        {2, 'r'},
        {3, 'r'},
        {4, 'r'},
        {0, 'm'},
        {5, 'r'},
        {6, 'r'},
        {7, 'r'},
        {8, 'r'},
        {0, 'r'}}},
      {"sooner where the game has fewer words left",
       10,
       8,
       {0.0},
       {{0, 'r'}, {1, 'r'}, {2, 'r'}, {3, 'r'}, {4, 'm'}, {5, 'r'}, {6, 'r'}, {4, 'r'}}},
      {"sooner where the list has nothing else",
       3,
       50,
       {0.5},
       {{0, 'm'}, {1, 'r'}, {2, 'r'}, {0, 'm'}, {0, 'r'}}},
      {"two due at once: the first missed first",
       8,
       8,
       {0.0},
       {{0, 'r'}, {1, 'r'}, {2, 'r'}, {3, 'r'}, {4, 'r'}, {5, 'm'}, {6, 'm'}, {5, 'r'}}},
      {"of the misses left, not the one just asked",
       2,
       50,
       {0.999, 0.0},
       {{0, 'm'}, {1, 'm'}, {0, 'r'}, {1, 'r'}}},
      {"the one miss left, again at once", 1, 50, {0.0}, {{0, 'm'}, {0, 'm'}, {0, 'r'}}},
      {"a game of a list's pairs once each, then its end",
       4,
       50,
       {0.0},
       {{0, 'r'}, {1, 'r'}, {2, 'r'}, {3, 'r'}}},
  };
  for (const OrderCase& c : cases) {
    std::vector<std::size_t> plan;
    for (int i = 0; i < c.planned; ++i) plan.push_back(static_cast<std::size_t>(i));
    std::size_t draws = 0;
    learning::GameOrder order(plan, c.words, [&] { return c.random[draws++ % c.random.size()]; });
    std::size_t word = 0;
    for (const auto& [pair, answer] : c.asked) {
      const auto next = order.next();
      ASSERT_TRUE(next) << c.what << ": ended before word " << word + 1;
      EXPECT_EQ(*next, pair) << c.what << ", word " << word + 1;
      order.judged(*next, answer == 'r' ? Judgement::right : Judgement::wrong);
      ++word;
    }
    EXPECT_FALSE(order.next()) << c.what << ": a word more than the case has";
  }
}

TEST(GameOrder, ATimeOutIsAMissAndTheGameStopsAtItsWords) {
  learning::GameOrder order({0, 1, 2, 3, 4, 5, 6}, 6, [] { return 0.0; });
  ASSERT_EQ(order.next(), 0u);
  order.judged(0, Judgement::timeOut);
  for (std::size_t pair = 1; pair <= 4; ++pair) {
    ASSERT_EQ(order.next(), pair);
    order.judged(pair, Judgement::right);
  }
  EXPECT_EQ(order.next(), 0u);
  order.judged(0, Judgement::timeOut);
  EXPECT_FALSE(order.next()) << "six words";
}

// ---- The chooser with its store ----

std::vector<WordPair> Pairs(int count) {
  std::vector<WordPair> pairs;
  for (int i = 0; i < count; ++i) {
    pairs.push_back({"Wort" + std::to_string(i), "woord" + std::to_string(i)});
  }
  return pairs;
}

TEST(LearningChooser, KeepsEachAnswersTimeAndTheMissesOfTheGame) {
  console::MemoryStorage storage(Today);
  learning::ProgressStore store(storage);
  learning::LearningChooser chooser(store, Direction::forward, "test.txt", 3);
  const game::GameWords words{Pairs(10), true, {}};
  console::VirtualConsole vc;
  chooser.startGame(words);
  EXPECT_EQ(chooser.dayWork(words), (learning::DayWork{0, 3, 0}));
  const auto first = chooser.nextWord();
  const auto second = chooser.nextWord();
  ASSERT_TRUE(first && second);
  chooser.judged(*first, Judgement::wrong, 1500);
  chooser.judged(*second, Judgement::timeOut, 45000);
  const auto third = chooser.nextWord();
  ASSERT_TRUE(third);
  chooser.judged(*third, Judgement::right, 800);
  EXPECT_EQ(store.progress().games.at(1).milliseconds, 47300);
  EXPECT_EQ(chooser.missed(), (std::vector<std::size_t>{*first, *second}));
}

// The list's records are found once and kept from game to game: a pair's first answer
// joins them at once, and another program's answers, read at the next game's start, are
// counted as the progress has them.
TEST(LearningChooser, TheRecordsKeptFromGameToGameAreThoseOfTheProgress) {
  console::MemoryStorage storage(Today);
  learning::ProgressStore store(storage);
  learning::LearningChooser chooser(store, Direction::forward, "test.txt", 10);
  const game::GameWords words{Pairs(20), true, {}};
  console::VirtualConsole vc;
  chooser.startGame(words);
  std::set<std::size_t> mine;
  for (int i = 0; i < 3; ++i) {
    const auto pair = chooser.nextWord();
    ASSERT_TRUE(pair);
    mine.insert(*pair);
    chooser.judged(*pair, Judgement::right, 900);
  }
  EXPECT_EQ(chooser.dayWork(words), (learning::DayWork{0, 7, 0}));
  // Another KAVOR answers three more new pairs meanwhile.
  std::set<std::size_t> theirs;
  {
    learning::ProgressStore other(storage);
    const auto game = other.startGame(Direction::forward, "test.txt");
    for (std::size_t i = 0; theirs.size() < 3; ++i) {
      if (mine.contains(i)) continue;
      theirs.insert(i);
      other.record(game, Judgement::right, words.pairs[i], 900);
    }
  }
  chooser.startGame(words);
  EXPECT_EQ(chooser.dayWork(words), (learning::DayWork{0, 4, 0}));
  for (int i = 0; i < 4; ++i) {
    const auto pair = chooser.nextWord();
    ASSERT_TRUE(pair);
    EXPECT_FALSE(mine.contains(*pair) || theirs.contains(*pair)) << "new first: " << *pair;
    chooser.judged(*pair, Judgement::right, 900);
  }
  EXPECT_EQ(chooser.dayWork(words), (learning::DayWork{0, 0, 0}));
}

// ---- The game's side, on the virtual machine ----

// Records what the game tells it and gives the pairs of a fixed list, then nothing more.
class ListedChooser : public game::WordChooser {
 public:
  explicit ListedChooser(std::vector<std::size_t> pairs) : pairs_(std::move(pairs)) {}
  void startGame(const game::GameWords&) override { next_ = 0; }
  std::optional<std::size_t> nextWord() override {
    if (next_ == pairs_.size()) return std::nullopt;
    return pairs_[next_++];
  }
  void judged(std::size_t pair, Judgement judgement, long long milliseconds) override {
    heard.push_back({pair, judgement, milliseconds});
  }
  struct Heard {
    std::size_t pair;
    Judgement judgement;
    long long milliseconds;
  };
  std::vector<Heard> heard;

 private:
  std::vector<std::size_t> pairs_;
  std::size_t next_ = 0;
};

// Plays `words` with `chooser`, answering each word (right) `answerAfter` seconds after
// its field first waits, or not at all where that is negative; gives the screens at every
// field's first wait and whether the closing prompt came.
struct Played {
  std::vector<console::Screen> asked;
  bool prompt = false;
  bool finished = false;
};
Played Play(const game::GameWords& words, game::WordChooser& chooser, double answerAfter) {
  console::VirtualConsole vc;
  Played played;
  bool inField = false;
  vc.machine.onWait([&] {
    const console::Screen& screen = vc.screen();
    if (screen.cursorVisible() && screen.cursorRow() == game::layout::AnswerRow) {
      if (inField) return;
      inField = true;
      played.asked.push_back(screen);
      const std::string shown = screen.textAt(game::layout::GermanRow, 4, 35);
      if (answerAfter >= 0) {
        vc.machine.type("woord" + shown.substr(4), vc.machine.clock() + answerAfter);
        vc.machine.pressKey("\r", vc.machine.clock() + answerAfter);
      }
      return;
    }
    inField = false;
    if (game_test::PromptShown(screen) && !played.prompt) {
      played.prompt = true;
      vc.machine.pressKey("\x1B");
    }
  });
  vc.machine.setTimeLimit(vc.machine.clock() + 8 * 3600);
  played.finished = game::PlayGame(words, chooser);
  return played;
}

TEST(GameEnd, AChooserWithNothingMoreEndsTheGameAtItsClosingPrompt) {
  const game::GameWords words{Pairs(5), true, {}};
  ListedChooser chooser({3, 1, 4});
  const Played played = Play(words, chooser, 2.0);
  EXPECT_TRUE(played.prompt);
  EXPECT_TRUE(played.finished);
  ASSERT_EQ(played.asked.size(), 3u);
  ASSERT_EQ(chooser.heard.size(), 3u);
  for (const auto& heard : chooser.heard) {
    EXPECT_EQ(heard.judgement, Judgement::right);
    // Two seconds on the console's clock, which reads in ticks of 1/18.2 s.
    EXPECT_NEAR(static_cast<double>(heard.milliseconds), 2000, 60) << heard.pair;
  }
}

TEST(AnswerTime, TheLimitIsTheWordsAndNoLimitNeverTimesOut) {
  struct Case {
    int seconds;
    double answerAfter;
    Judgement judgement;
    long long milliseconds;  // about
    std::string shown;       // in the time label's number place
  };
  const Case cases[] = {
      {10, -1, Judgement::timeOut, 10000, " 10"},
      {600, 400, Judgement::right, 400000, "600"},
      {0, 3000, Judgement::right, 3000000, "  -"},
  };
  for (const Case& c : cases) {
    game::GameWords words{Pairs(1), true, {}};
    words.answerSeconds = c.seconds;
    ListedChooser chooser({0});
    const Played played = Play(words, chooser, c.answerAfter);
    ASSERT_EQ(chooser.heard.size(), 1u) << c.seconds;
    EXPECT_EQ(chooser.heard[0].judgement, c.judgement) << c.seconds;
    EXPECT_NEAR(static_cast<double>(chooser.heard[0].milliseconds),
                static_cast<double>(c.milliseconds), 1000)
        << c.seconds;
    ASSERT_EQ(played.asked.size(), 1u);
    EXPECT_EQ(
        game_test::TextAt(played.asked[0], game::layout::SecondsRow, game::layout::ValueColumn, 3),
        c.shown)
        << c.seconds;
  }
}

TEST(ShuffledChooser, RoundsOfTheWholeListNeverTwiceInARow) {
  for (const std::size_t size : {1u, 2u, 3u, 7u, 50u, 51u}) {
    console::VirtualConsole vc;
    vc.console.randomize(1234);
    game::ShuffledChooser chooser;
    const game::GameWords words{Pairs(static_cast<int>(size)), true, {}};
    chooser.startGame(words);
    std::vector<std::size_t> asked;
    for (int word = 0; word < game::WordsPerGame * 3; ++word) asked.push_back(*chooser.nextWord());
    for (std::size_t round = 0; round + size <= asked.size(); round += size) {
      const std::set<std::size_t> pairs(asked.begin() + static_cast<long>(round),
                                        asked.begin() + static_cast<long>(round + size));
      EXPECT_EQ(pairs.size(), size) << size << " pairs, round from word " << round + 1;
    }
    for (std::size_t i = 1; i < asked.size() && size > 1; ++i) {
      EXPECT_NE(asked[i], asked[i - 1]) << size << " pairs: twice in a row at word " << i + 1;
    }
  }
}

// What a whole run of --learn on the virtual machine showed, from the title to the end:
// the menu's two note rows each time, the words asked (and by game), and the misses screen
// of the last game. Each word is answered wrong the first time and right when it comes
// back, `answerSeconds` after its field first waits; `games` games are played.
struct LearnModeRunSeen {
  std::vector<std::string> menuNotes, menuWarnings, asked, missedRows;
  bool done = false;
  std::vector<std::vector<std::string>> games;
};

LearnModeRunSeen PlayLearnMode(learning::Drill& drill, int games = 1, double answerSeconds = 0) {
  console::VirtualConsole vc;
  enum class Step { title, menu, game, missed, menuAgain, done } step = Step::title;
  LearnModeRunSeen seen;
  bool inField = false;
  int played = 0;
  vc.machine.onWait([&] {
    const console::Screen& screen = vc.screen();
    switch (step) {
      case Step::title:
        vc.machine.type(" ");
        step = Step::menu;
        return;
      case Step::menu:
      case Step::menuAgain:
        if (screen.textAt(9, 1, 80) != "HOOFDMENU") return;
        seen.menuNotes.push_back(screen.textAt(19, 1, 80));
        seen.menuWarnings.push_back(screen.textAt(20, 1, 80));
        if (played == games) {
          vc.machine.type("9");
          step = Step::done;
        } else {
          vc.machine.type("1");
          seen.games.emplace_back();
          ++played;
          step = Step::game;
        }
        return;
      case Step::game:
        if (screen.cursorVisible() && screen.cursorRow() == game::layout::AnswerRow) {
          if (inField) return;
          inField = true;
          const std::string shown = screen.textAt(game::layout::GermanRow, 4, 35);
          EXPECT_EQ(screen.textAt(game::layout::SecondsRow, game::layout::ValueColumn, 68), "-");
          // Pair 0 to 9: wrong the first time, right when back.
          const bool again = std::count(seen.asked.begin(), seen.asked.end(), shown) > 0;
          seen.asked.push_back(shown);
          seen.games.back().push_back(shown);
          const double at = vc.machine.clock() + answerSeconds;
          vc.machine.type(again ? "woord" + shown.substr(4) : "x", at);
          vc.machine.pressKey("\r", at);
          return;
        }
        inField = false;
        if (game_test::PromptShown(screen)) {
          vc.machine.pressKey("\x1B");
          step = Step::missed;
        }
        return;
      case Step::missed:
        if (!screen.textAt(6, 1, 80).starts_with("GEMIST")) return;
        seen.missedRows.clear();
        for (int row = 6; row <= 24; ++row) seen.missedRows.push_back(screen.textAt(row, 1, 80));
        vc.machine.pressKey("\x1B");
        step = Step::menuAgain;
        return;
      case Step::done:
        return;
    }
  });
  vc.machine.setTimeLimit(vc.machine.clock() + 4 * 3600);
  shell::RunProgram(drill);
  seen.done = step == Step::done;
  return seen;
}

// The menu tells the day's work, a game asks the day's new pairs with each miss back in
// it, and after the closing prompt the misses are shown with their right answers.
TEST(LearnModeRun, TheDaysWorkThenTheGameThenItsMisses) {
  learning::Drill drill;
  drill.drillOwnList(game::OwnWords(Pairs(30)));
  drill.setAnswerSeconds(0);
  drill.learn(std::make_unique<console::MemoryStorage>(Today), Direction::forward, "les.txt", 4);
  const LearnModeRunSeen seen = PlayLearnMode(drill);
  const auto& [menuNotes, menuWarnings, asked, missedRows, done, games] = seen;
  EXPECT_TRUE(done);
  // Everything kept: no warning under the day's work.
  EXPECT_EQ(menuWarnings, std::vector<std::string>(2, ""));
  ASSERT_EQ(menuNotes.size(), 2u);
  EXPECT_EQ(menuNotes[0], "Vandaag te herhalen: 0, nieuw: 4, morgen te herhalen: 0");
  // (How many new pairs are left then depends on the progress keeping each pair's first
  // day, which the memory model's format does.)
  EXPECT_TRUE(menuNotes[1].starts_with("Vandaag te herhalen: 0, nieuw: ")) << menuNotes[1];
  // The four new pairs, each missed and then right: eight words, and the game ends.
  ASSERT_EQ(asked.size(), 8u);
  const std::set<std::string> pairs(asked.begin(), asked.end());
  EXPECT_EQ(pairs.size(), 4u);
  ASSERT_EQ(missedRows.size(), 19u);
  EXPECT_EQ(missedRows[0], "GEMIST IN DIT SPEL, MET HET GOEDE ANTWOORD");
  for (int i = 0; i < 4; ++i) {
    const std::string shown = asked[static_cast<std::size_t>(i)];
    EXPECT_EQ(missedRows[static_cast<std::size_t>(2 + i)],
              shown + std::string(37 - shown.size(), ' ') + "woord" + shown.substr(4));
  }
  EXPECT_EQ(missedRows[6], "");
  EXPECT_EQ(missedRows[18], "Esc. Terug naar hoofdmenu");
}

// The day's limit of new pairs holds over the games of a day and over runs: each pair's
// first judged answer keeps its day in the progress, so the second game brings only the
// rest of the day's new pairs and a later run none. Each answer's real time reaches the
// file's games and --stats's minutes.
TEST(LearnModeRun, TheSecondGameOfTheDayBringsOnlyTheRestOfItsNewPairs) {
  constexpr int NewPerDay = 30;
  constexpr double AnswerSeconds = 7;
  const std::vector<WordPair> pairs = Pairs(100);
  auto run = [&](console::MemoryStorage*& disk,
                 const std::map<std::string, std::string, std::less<>>& texts, int games) {
    learning::Drill drill;
    drill.drillOwnList(game::OwnWords(pairs));
    drill.setAnswerSeconds(0);
    auto storage = std::make_unique<console::MemoryStorage>(Today);
    storage->texts() = texts;
    disk = storage.get();
    drill.learn(std::move(storage), Direction::forward, "les.txt", NewPerDay);
    LearnModeRunSeen seen = PlayLearnMode(drill, games, AnswerSeconds);
    drill.finish();
    EXPECT_TRUE(seen.done);
    EXPECT_TRUE(drill.messages().empty());
    return std::pair{seen, disk->texts()};
  };
  console::MemoryStorage* disk = nullptr;
  const auto [first, texts] = run(disk, {}, 2);
  ASSERT_EQ(first.games.size(), 2u);
  ASSERT_EQ(first.games[0].size(), 50u);
  const std::set<std::string> firstGame(first.games[0].begin(), first.games[0].end());
  ASSERT_LT(firstGame.size(), std::size_t{NewPerDay}) << "the first game left no new pair";
  const std::size_t rest = NewPerDay - firstGame.size();
  EXPECT_EQ(first.menuNotes[0], "Vandaag te herhalen: 0, nieuw: 30, morgen te herhalen: 0");
  EXPECT_TRUE(first.menuNotes[1].starts_with(
      "Vandaag te herhalen: 0, nieuw: " + std::to_string(rest) + ","))
      << first.menuNotes[1];
  std::set<std::string> secondNew;
  for (const std::string& shown : first.games[1]) {
    if (!firstGame.contains(shown)) secondNew.insert(shown);
  }
  EXPECT_EQ(secondNew.size(), rest);
  // Then practice ahead: every pair of the day once, the new ones again after their miss.
  EXPECT_EQ(first.games[1].size(), NewPerDay + rest);

  // Kept in the file and read back: each pair's first day, each game's time.
  const learning::ProgressReading reading = learning::ReadProgress(texts.at("progress"));
  ASSERT_TRUE(reading.progress) << reading.error;
  EXPECT_EQ(reading.progress->pairs[0].size(), std::size_t{NewPerDay});
  for (const auto& [key, pair] : reading.progress->pairs[0]) EXPECT_EQ(pair.firstAsked, Today);
  std::int64_t milliseconds = 0;
  for (const auto& [number, game] : reading.progress->games) {
    EXPECT_EQ(game.words, static_cast<std::int64_t>(first.games[number - 1].size()));
    // 7 s each, give or take a tick of the clock (1/18.2 s).
    EXPECT_GE(game.milliseconds, game.words * 6940) << number;
    EXPECT_LE(game.milliseconds, game.words * 7060) << number;
    milliseconds += game.milliseconds;
  }
  const std::string report = shell::ProgressReport(*reading.progress, pairs, Direction::forward,
                                                   "les.txt", Today, true, NewPerDay);
  const std::size_t row = report.find("  vr 2026-01-02");
  ASSERT_NE(row, std::string::npos) << report;
  EXPECT_EQ(report.substr(row + 29, 7),
            std::string(7 - std::to_string(std::llround(milliseconds / 60000.0)).size(), ' ') +
                std::to_string(std::llround(milliseconds / 60000.0)))
      << report.substr(row, 80);

  // A later run the same day: no new pair is left.
  const auto [later, laterTexts] = run(disk, texts, 1);
  EXPECT_TRUE(later.menuNotes[0].starts_with("Vandaag te herhalen: 0, nieuw: 0,"))
      << later.menuNotes[0];
  ASSERT_EQ(later.games.size(), 1u);
  for (const std::string& shown : later.games[0]) {
    EXPECT_TRUE(firstGame.contains(shown) || secondNew.contains(shown)) << shown << " is new";
  }
}

// Answers that cannot be kept (the disk full for a while) are told under the menu before
// the next game, so that the learner can stop and mend the cause; once writing works again
// they are all kept, in order, and the end says so.
TEST(LearnModeRun, AnswersNotKeptYetAreToldBeforeTheNextGame) {
  learning::Drill drill;
  drill.drillOwnList(game::OwnWords(Pairs(30)));
  drill.setAnswerSeconds(0);
  auto storage = std::make_unique<console::MemoryStorage>(Today);
  console::MemoryStorage& disk = *storage;
  drill.learn(std::move(storage), Direction::forward, "les.txt", 4);
  disk.failWrites("No space left on device");
  const LearnModeRunSeen seen = PlayLearnMode(drill);
  EXPECT_TRUE(seen.done);
  ASSERT_EQ(seen.menuWarnings.size(), 2u);
  EXPECT_EQ(seen.menuWarnings[0], "");
  EXPECT_NE(seen.menuWarnings[1].find("Let op: nog niet bewaard: 8 antwoorden; KAVOR probeert "
                                      "het opnieuw"),
            std::string::npos)
      << seen.menuWarnings[1];
  EXPECT_EQ(drill.unkeptAnswers(), 8);
  disk.failWrites("");
  drill.finish();
  EXPECT_EQ(drill.unkeptAnswers(), 0);
  EXPECT_EQ(drill.messages(),
            std::vector<std::string>{"answers 1 to 8 of this run waited (No space left on device) "
                                     "and were kept later"});
  const learning::ProgressReading kept = learning::ReadProgress(disk.texts().at("progress"));
  ASSERT_TRUE(kept.progress) << kept.error;
  std::size_t answers = 0;
  for (const auto& [number, game] : kept.progress->games)
    answers += static_cast<std::size_t>(game.words);
  EXPECT_EQ(answers, 8u);
}

}  // namespace

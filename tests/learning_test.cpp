// What --learn keeps and how it chooses: the progress format, the chooser as a pure
// function on a seeded random source and a virtual day, the store on a memory that fails
// when told, and a game on an own list on the virtual machine.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "console/memory_storage.h"
#include "console/virtual_machine.h"
#include "game/answer_rules.h"
#include "game/game.h"
#include "learning/learning_chooser.h"
#include "learning/progress_format.h"
#include "learning/progress_store.h"
#include "learning/schedule.h"
#include "tests/game_test_player.h"

namespace {

using game::Judgement;
using learning::ChooseWords;
using learning::PairProgress;
using learning::Progress;
using vocabulary::Direction;
using vocabulary::WordPair;

constexpr console::Day Monday = 20451;  // 2025-12-29

std::vector<WordPair> Pairs(int count) {
  std::vector<WordPair> pairs;
  for (int i = 0; i < count; ++i) {
    pairs.push_back({"Wort" + std::to_string(i), "woord" + std::to_string(i)});
  }
  return pairs;
}

// ---- The format ----

TEST(ProgressFormat, ReadsBackWhatItWritesWithTheJournalFolded) {
  Progress progress;
  progress.games[1] = {1, Monday, Direction::forward, "built-in", 0, 0, 0};
  const WordPair bear{"B\x84r", "beer"};  // Bär
  progress.record(1, Monday, Judgement::wrong, bear, 4200);
  std::string text = learning::WriteProgress(progress);
  EXPECT_TRUE(text.starts_with("KAVOR progress 2\n"));
  // A first Again: difficulty w4, stability w0, due the next day.
  EXPECT_NE(text.find("pair\tforward\t6.4133\t0.212\t2025-12-29\t2025-12-29\t2025-12-30\t0\t1\t0\t"
                      "Bär\tbeer\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("game\t1\t2025-12-29\tforward\t1\t0\t1\t0\t4200\tbuilt-in\n"),
            std::string::npos);
  EXPECT_TRUE(text.ends_with("records\t2\n")) << text;

  // A second game in the journal, and the answer in flight when the power went.
  text += learning::GameStartLine({2, Monday + 1, Direction::reverse, "eigen.txt", 0, 0, 0, 0, 0});
  text += learning::AnswerLine(2, Monday + 1, Judgement::right, {"beer", "B\x84r"}, 1500);
  text += learning::AnswerLine(2, Monday + 1, Judgement::timeOut, {"avond", "Abend"}, 45000);
  text += "answer\t2\t2025-12-30\tri";
  const learning::ProgressReading reading = learning::ReadProgress(text);
  ASSERT_TRUE(reading.progress) << reading.error;
  EXPECT_EQ(reading.version, 2);
  const Progress& read = *reading.progress;
  EXPECT_TRUE(read.compactable);
  EXPECT_EQ(*read.find(Direction::forward, bear),
            (PairProgress{0, 1, 0, Monday, Monday, 6.4133, 0.212, Monday + 1}));
  const PairProgress* beer = read.find(Direction::reverse, {"beer", "B\x84r"});
  ASSERT_TRUE(beer);
  EXPECT_EQ(beer->right, 1);
  EXPECT_EQ(beer->stability, 2.3065);  // a first Good: w2
  EXPECT_EQ(beer->due, Monday + 1 + 3);
  EXPECT_EQ(read.find(Direction::reverse, {"avond", "Abend"})->timeOuts, 1);
  EXPECT_EQ(read.games.at(2), (learning::GameRecord{2, Monday + 1, Direction::reverse, "eigen.txt",
                                                    2, 1, 1, 1, 46500}));

  const learning::ProgressReading again = learning::ReadProgress(learning::WriteProgress(read));
  ASSERT_TRUE(again.progress);
  EXPECT_FALSE(again.progress->compactable);
  EXPECT_EQ(again.progress->pairs, read.pairs);
  EXPECT_EQ(again.progress->games, read.games);
}

TEST(ProgressFormat, DamageIsFoundAndNamedByLine) {
  const std::string head = "KAVOR progress 2\n";
  const std::string pair =
      "pair\tforward\t5\t2.5\t2025-12-28\t2025-12-29\t2025-12-31\t1\t0\t0\tAbend\tavond\n";
  const std::string end = "records\t1\n";
  auto pairWith = [](std::string_view fields) {
    return "pair\tforward\t" + std::string(fields) + "\tAbend\tavond\n";
  };
  struct Case {
    std::string text, error;
    bool otherVersion = false;
  };
  const Case cases[] = {
      {"", "line 1: not KAVOR's progress"},
      {"Abend\tavond\n", "line 1: not KAVOR's progress"},
      {"KAVOR progress 3\n" + pair, "line 1: a version this KAVOR does not know", true},
      {head + pair + "pear\tforward\n" + "records\t2\n", "line 3: damaged"},
      {head + pairWith("11\t2.5\t2025-12-28\t2025-12-29\t2025-12-31\t1\t0\t0") + end,
       "line 2: damaged"},
      {head + pairWith("5\t0\t2025-12-28\t2025-12-29\t2025-12-31\t1\t0\t0") + end,
       "line 2: damaged"},
      {head + pairWith("5\tnan\t2025-12-28\t2025-12-29\t2025-12-31\t1\t0\t0") + end,
       "line 2: damaged"},
      {head + pairWith("5\t2.5\t2025-12-30\t2025-12-29\t2025-12-31\t1\t0\t0") + end,
       "line 2: damaged"},
      {head + pairWith("5\t2.5\t2025-12-28\t2025-12-29\t2025-12-27\t1\t0\t0") + end,
       "line 2: damaged"},
      {head + pairWith("5\t2.5\t2025-12-28\t2025-12-29\t2025-12-31\t-1\t0\t0") + end,
       "line 2: damaged"},
      {head + pairWith("5\t2.5\t2025-12-28\t2025-02-30\t2025-12-31\t1\t0\t0") + end,
       "line 2: damaged"},
      {head +
           "pair\tsideways\t5\t2.5\t2025-12-28\t2025-12-29\t2025-12-31\t1\t0\t0\tAbend\tavond\n" +
           end,
       "line 2: damaged"},
      {head + "pair\tforward\t5\t2.5\t2025-12-28\t2025-12-29\t2025-12-31\t1\t0\t0\tAbend\t\n" + end,
       "line 2: damaged"},
      {head + "pair\tforward\t5\t2.5\t2025-12-28\t2025-12-29\t2025-12-31\t1\t0\t0\t\xFF\tavond\n" +
           end,
       "line 2: damaged"},
      {head + "records\t0\n" + "answer\t7\t2025-12-29\tright\t900\tAbend\tavond\n",
       "line 3: damaged"},
      {head + "game\t1\t2025-12-29\tforward\t3\t1\t1\t0\t0\tx\n" + end, "line 2: damaged"},
      {head + "game\t1\t2025-12-29\tforward\t2\t1\t1\t2\t0\tx\n" + end, "line 2: damaged"},
  };
  for (const Case& c : cases) {
    const learning::ProgressReading reading = learning::ReadProgress(c.text);
    EXPECT_FALSE(reading.progress) << c.text;
    EXPECT_EQ(reading.error, c.error) << c.text;
    EXPECT_EQ(reading.otherVersion, c.otherVersion) << c.text;
  }
}

// ---- The chooser, as a pure function ----

// Plays `games` games a day apart from `firstDay` with a learner who misses `hard` pairs
// and knows every other; returns each game's pairs.
struct Learner {
  Learner(std::vector<WordPair> list, std::set<std::size_t> missed)
      : pairs(std::move(list)), hard(std::move(missed)) {}

  std::vector<WordPair> pairs;
  std::set<std::size_t> hard;
  Progress progress{};
  std::mt19937_64 random{1234};
  int games = 0;

  std::vector<std::size_t> play(console::Day day, int words = game::WordsPerGame) {
    std::vector<const PairProgress*> records;
    for (const WordPair& pair : pairs) records.push_back(progress.find(Direction::forward, pair));
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    const auto asked = ChooseWords(records, day, words, [&] { return uniform(random); });
    progress.games[++games] = {games, day, Direction::forward, "test", 0, 0, 0};
    for (std::size_t i : asked) {
      progress.record(games, day, hard.contains(i) ? Judgement::wrong : Judgement::right, pairs[i],
                      3000);
    }
    return asked;
  }
};

TEST(Chooser, IsAPureFunctionOfProgressDayAndRandomSource) {
  Learner a{Pairs(300), {1, 5, 9}}, b{Pairs(300), {1, 5, 9}};
  for (int game = 0; game < 6; ++game) {
    EXPECT_EQ(a.play(Monday + game / 2), b.play(Monday + game / 2)) << "game " << game;
  }
  Learner c{Pairs(300), {1, 5, 9}};
  c.random.seed(99);
  Learner d{Pairs(300), {1, 5, 9}};
  EXPECT_NE(c.play(Monday), d.play(Monday));
}

TEST(Chooser, APairMissedOnOneDayIsAskedInTheNextDaysFirstGame) {
  // (Up to four fifths of a game: the last fifth goes to new pairs.)
  // A different few missed each game, three games a day. The schedule moves a pair once a
  // day, so a miss is due the next day, before anything else.
  Learner l{Pairs(400), {}};
  std::set<std::size_t> lastMissed;
  for (int game = 0; game < 10; ++game) {
    l.hard.clear();
    for (std::size_t i = static_cast<std::size_t>(game) * 7;
         i < static_cast<std::size_t>(game) * 7 + 400; i += 37) {
      l.hard.insert(i % 400);
    }
    const auto asked = l.play(Monday + game / 3);
    const std::set<std::size_t> askedSet(asked.begin(), asked.end());
    if (game % 3 != 0) {
      for (std::size_t i : asked) {
        if (l.hard.contains(i)) lastMissed.insert(i);
      }
      continue;
    }
    for (std::size_t i : lastMissed)
      EXPECT_TRUE(askedSet.contains(i)) << "game " << game << ", pair " << i;
    lastMissed.clear();
    for (std::size_t i : asked) {
      if (l.hard.contains(i)) lastMissed.insert(i);
    }
  }
}

TEST(Chooser, NoPairTwiceWhileTheListHasPairsNotYetAsked) {
  for (int size : {1, 2, 7, 49, 50, 51, 734}) {
    Learner learner{Pairs(size), {0, 3}};
    for (int game = 0; game < 4; ++game) {
      const auto asked = learner.play(Monday + game);
      ASSERT_EQ(asked.size(), static_cast<std::size_t>(game::WordsPerGame));
      // Every stretch of `size` words (or the whole game) asks distinct pairs.
      const std::size_t round = std::min<std::size_t>(static_cast<std::size_t>(size), asked.size());
      const std::set<std::size_t> first(asked.begin(), asked.begin() + static_cast<long>(round));
      EXPECT_EQ(first.size(), round) << size << " pairs, game " << game;
      for (std::size_t i = 1; i < asked.size() && size > 1; ++i) {
        EXPECT_NE(asked[i], asked[i - 1]) << size << " pairs: twice in a row at word " << i;
      }
    }
  }
}

TEST(Chooser, APairKnownGameAfterGameComesBackLaterAndLater) {
  // A long list, a short game a day, every answer right: nothing is asked before it is due.
  Learner learner{Pairs(2000), {}};
  std::map<std::size_t, std::vector<console::Day>> askedOn;
  for (console::Day day = Monday; day < Monday + 90; ++day) {
    for (std::size_t i : learner.play(day, 10)) askedOn[i].push_back(day);
  }
  const int atLeast[] = {1, 3, 7, 14};  // days after the 1st, 2nd, 3rd, 4th... right answer
  int cameBackThreeTimes = 0;
  for (const auto& [pair, days] : askedOn) {
    for (std::size_t k = 1; k < days.size(); ++k) {
      EXPECT_GE(days[k] - days[k - 1], atLeast[std::min<std::size_t>(k - 1, 3)])
          << "pair " << pair << ", asking " << k;
    }
    cameBackThreeTimes += days.size() >= 4;
  }
  // The model's intervals grow faster than the box ladder's: within 90 days a pair known
  // every time comes back three times.
  EXPECT_GT(cameBackThreeTimes, 0);
  int heldTwoWeeks = 0;
  for (const auto& [key, record] : learner.progress.pairs[0])
    heldTwoWeeks += record.stability >= 14;
  EXPECT_GT(heldTwoWeeks, 0);
}

TEST(Chooser, NewPairsKeepComingInWhileThereAreAny) {
  Learner learner{Pairs(300), {}};
  for (int i = 0; i < 300; i += 3) learner.hard.insert(static_cast<std::size_t>(i));
  std::set<std::size_t> seen;
  for (int game = 0; game < 40 && seen.size() < 300; ++game) {
    const std::size_t before = seen.size();
    for (std::size_t i : learner.play(Monday + game / 4)) seen.insert(i);
    EXPECT_GE(seen.size() - before, std::min<std::size_t>(300 - before, game::WordsPerGame / 5))
        << "game " << game;
  }
  EXPECT_EQ(seen.size(), 300u);
}

// ---- The store ----

WordPair Word(int i) {
  return {"Wort" + std::to_string(i), "woord" + std::to_string(i)};
}

TEST(ProgressStore, KeepsEveryAnswerAndCompactsAtTheNextStart) {
  console::MemoryStorage storage(Monday);
  {
    learning::ProgressStore store(storage);
    const int game = store.startGame(Direction::forward, "built-in");
    store.record(game, Judgement::right, Word(1));
    store.record(game, Judgement::timeOut, Word(2));
    EXPECT_TRUE(store.messages().empty());
  }
  const std::string journal = storage.texts().at("progress");
  EXPECT_NE(journal.find("answer\t1\t2025-12-29\ttimeout\t0\tWort2\twoord2\n"), std::string::npos);
  learning::ProgressStore next(storage);
  const std::string compacted = storage.texts().at("progress");
  EXPECT_EQ(compacted.find("answer\t"), std::string::npos) << compacted;
  EXPECT_EQ(next.progress().find(Direction::forward, Word(2))->timeOuts, 1);
  EXPECT_EQ(next.startGame(Direction::forward, "built-in"), 2);
}

TEST(ProgressStore, TwoProgramsAtOnceLoseNothing) {
  console::MemoryStorage storage(Monday);
  learning::ProgressStore first(storage), second(storage);
  const int a = first.startGame(Direction::forward, "built-in");
  const int b = second.startGame(Direction::forward, "built-in");
  EXPECT_NE(a, b);
  for (int i = 0; i < 20; ++i) {
    first.record(a, Judgement::right, Word(i));
    second.record(b, i % 2 ? Judgement::wrong : Judgement::right, Word(i));
  }
  learning::ProgressStore third(storage);  // compacts both journals into one
  for (int i = 0; i < 20; ++i) {
    const PairProgress* p = third.progress().find(Direction::forward, Word(i));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->right + p->wrong, 2) << i;
  }
  EXPECT_EQ(third.progress().games.at(a).words, 20);
  EXPECT_EQ(third.progress().games.at(b).words, 20);
}

// A second KAVOR that starts while the first has begun a game but not yet answered in it
// compacts the journal; the first's game must stay, with its number its own.
TEST(ProgressStore, AGameWithoutAnAnswerYetOutlivesAnotherProgramsStart) {
  console::MemoryStorage storage(Monday);
  learning::ProgressStore first(storage);
  const int a = first.startGame(Direction::forward, "built-in");
  learning::ProgressStore second(storage);  // compacts at its start
  const int b = second.startGame(Direction::forward, "built-in");
  EXPECT_NE(a, b);
  first.record(a, Judgement::right, Word(1));
  second.record(b, Judgement::wrong, Word(2));
  const auto reading = learning::ReadProgress(storage.texts().at("progress"));
  ASSERT_TRUE(reading.progress) << reading.error;
  EXPECT_EQ(reading.progress->games.at(a).words, 1);
  EXPECT_EQ(reading.progress->games.at(b).words, 1);
}

TEST(ProgressStore, AFullDiskKeepsWhatWasKeptAndSaysWhy) {
  console::MemoryStorage storage(Monday);
  learning::ProgressStore store(storage);
  const int game = store.startGame(Direction::forward, "built-in");
  store.record(game, Judgement::right, Word(1));
  const std::string kept = storage.texts().at("progress");
  storage.failWrites("cannot write memory:progress: No space left on device");
  store.record(game, Judgement::wrong, Word(2));
  store.record(game, Judgement::wrong, Word(3));
  EXPECT_EQ(storage.texts().at("progress"), kept);
  ASSERT_EQ(store.messages().size(), 1u);
  EXPECT_EQ(store.messages()[0],
            "the progress of this run was not kept: cannot write memory:progress: No space "
            "left on device");
  // The run goes on remembering: the miss is still known to the next game.
  EXPECT_EQ(store.startGame(Direction::forward, "built-in"), game + 1);
  EXPECT_EQ(store.progress().find(Direction::forward, Word(2))->wrong, 1);
}

// A store that cannot be written, from the start or from a full disk on: each new game
// still counts on what this run knows, its games and its misses.
TEST(ProgressStore, AStoreThatCannotBeWrittenForgetsNothingOfTheRun) {
  for (const bool fromTheStart : {true, false}) {
    SCOPED_TRACE(fromTheStart ? "read-only from the start" : "full from the first answer");
    console::MemoryStorage storage(Monday);
    if (fromTheStart) storage.failWrites("cannot write memory: Read-only file system");
    learning::ProgressStore store(storage);
    const int first = store.startGame(Direction::forward, "built-in");
    if (!fromTheStart) storage.failWrites("cannot write memory:progress: No space left");
    store.record(first, Judgement::wrong, Word(1));
    const int second = store.startGame(Direction::forward, "built-in");
    EXPECT_EQ(second, first + 1);
    ASSERT_NE(store.progress().find(Direction::forward, Word(1)), nullptr);
    EXPECT_EQ(store.progress().find(Direction::forward, Word(1))->wrong, 1);
    EXPECT_EQ(store.progress().games.at(first).words, 1);
  }
}

// A file's name may hold a tab or a line end; the progress that names it stays readable.
TEST(ProgressStore, AListNameWithControlCharactersKeepsTheProgressReadable) {
  console::MemoryStorage storage(Monday);
  {
    learning::ProgressStore store(storage);
    store.record(store.startGame(Direction::forward, "les\t1\n.csv"), Judgement::right, Word(1));
  }
  learning::ProgressStore next(storage);
  EXPECT_TRUE(next.messages().empty()) << next.messages()[0];
  ASSERT_EQ(next.progress().games.size(), 1u);
  EXPECT_EQ(next.progress().games.begin()->second.list, "les?1?.csv");
  EXPECT_EQ(next.progress().find(Direction::forward, Word(1))->right, 1);
}

TEST(ProgressStore, ADamagedProgressIsKeptBesideAndANewOneBegun) {
  console::MemoryStorage storage(Monday);
  const std::string damaged = "KAVOR progress 1\npair\tforward\tzwei\n";
  storage.texts()["progress"] = damaged;
  storage.texts()["progress.damaged-2025-12-29"] = "an older one";
  learning::ProgressStore store(storage);
  EXPECT_EQ(storage.texts().at("progress.damaged-2025-12-29-2"), damaged);
  EXPECT_EQ(storage.texts().at("progress.damaged-2025-12-29"), "an older one");
  ASSERT_EQ(store.messages().size(), 1u);
  EXPECT_EQ(store.messages()[0],
            "memory:progress was damaged (line 2: damaged); it is kept as "
            "memory:progress.damaged-2025-12-29-2 and a new one was begun");
  const int game = store.startGame(Direction::forward, "built-in");
  store.record(game, Judgement::right, Word(1));
  EXPECT_TRUE(learning::ReadProgress(storage.texts().at("progress")).progress);
}

TEST(ProgressStore, WhatCannotBeSetAsideOrReadIsLeftAlone) {
  {
    console::MemoryStorage storage(Monday);
    storage.texts()["progress"] = "garbage\n";
    storage.failWrites("cannot write memory: Read-only file system");
    learning::ProgressStore store(storage);
    const int game = store.startGame(Direction::forward, "built-in");
    store.record(game, Judgement::right, Word(1));
    EXPECT_EQ(storage.texts().size(), 1u);
    EXPECT_EQ(storage.texts().at("progress"), "garbage\n");
    ASSERT_EQ(store.messages().size(), 2u);
    EXPECT_EQ(store.messages()[0],
              "the progress of this run was not kept: cannot write memory: Read-only file "
              "system");
    EXPECT_EQ(store.messages()[1], "memory:progress is damaged (line 1: not KAVOR's progress)");
  }
  {
    console::MemoryStorage storage(Monday);
    storage.texts()["progress"] = "KAVOR progress 9\nwhatever\n";
    learning::ProgressStore store(storage);
    store.record(store.startGame(Direction::forward, "built-in"), Judgement::right, Word(1));
    EXPECT_EQ(storage.texts().at("progress"), "KAVOR progress 9\nwhatever\n");
    EXPECT_EQ(storage.writes(), 0);
    ASSERT_EQ(store.messages().size(), 1u);
  }
  {
    console::MemoryStorage storage(Monday);
    storage.failReads("cannot read memory:progress: Input/output error");
    learning::ProgressStore store(storage);
    store.record(store.startGame(Direction::forward, "built-in"), Judgement::right, Word(1));
    EXPECT_EQ(storage.writes(), 0);
    ASSERT_EQ(store.messages().size(), 1u);
  }
}

// ---- Matching ----

TEST(AnswerRules, OwnListsFoldAccentsAndShowTheirSpaces) {
  EXPECT_EQ(game::AnswerTemplate("AVOND", false), "A...D");
  EXPECT_EQ(game::AnswerTemplate("goede avond", true), "G.... ....D");
  EXPECT_EQ(game::AnswerTemplate("ja", true), "JA");
  EXPECT_EQ(game::AnswerTemplate("u", true), "U");
  EXPECT_EQ(game::AnswerTemplate("\x84rger", true), "\x8E...R");  // ärger
  // Each accented pair folds in an own list; the built-in list keeps a-z alone.
  const std::string small = "\x84\x94\x81\x82\x87\xA4\x86\x91";
  const std::string capital = "\x8E\x99\x9A\x90\x80\xA5\x8F\x92";
  EXPECT_EQ(game::Capitals(small, true), capital);
  EXPECT_EQ(game::Capitals(small, false), small);
  EXPECT_TRUE(game::Matches("B\x84R", "B\x8Er", true));
  EXPECT_FALSE(game::Matches("B\x84R", "B\x8Er", false));
  EXPECT_FALSE(game::Matches("goede  avond", "goede avond", true));
}

// A game on an own list, on the virtual machine: the learner types `typed` into every
// field; gives the screen of the first judged word.
console::Screen PlayOneWord(const game::GameWords& words, const std::string& typed) {
  console::VirtualConsole vc;
  console::Screen judged;
  bool typedIn = false, seen = false;
  vc.machine.onWait([&] {
    const console::Screen& screen = vc.screen();
    if (seen) return;
    if (!typedIn && screen.cursorVisible() && screen.cursorRow() == game::layout::AnswerRow) {
      vc.machine.type(typed);
      vc.machine.pressKey("\r");
      typedIn = true;
    } else if (typedIn &&
               game_test::TextAt(screen, game::layout::VerdictRow, 1, 79) != std::string(79, ' ')) {
      judged = screen;
      seen = true;
      vc.machine.pressKey("\x1B");
    }
  });
  vc.machine.setTimeLimit(vc.machine.clock() + 600);
  game::UniformChooser chooser;
  game::PlayGame(words, chooser);
  return judged;
}

TEST(OwnListGame, TheTemplateShowsTheSpaceAndSmallAccentsCount) {
  using game::layout::CentredColumn;
  const game::GameWords words{{{"Guten Abend", "goede b\x84r"}}, true, {}};  // goede bär
  const console::Screen judged = PlayOneWord(words, "goede b\x84r");
  EXPECT_EQ(game_test::TextAt(judged, game::layout::GermanRow, CentredColumn(11), 11),
            "Guten Abend");
  EXPECT_EQ(game_test::TextAt(judged, game::layout::RightAnswerRow, CentredColumn(9), 9),
            "GOEDE B\x8ER");
  EXPECT_NE(game_test::TextAt(judged, game::layout::VerdictRow, 1, 79).find("GOED"),
            std::string::npos);

  const console::Screen wrong = PlayOneWord(words, "");
  EXPECT_EQ(game_test::TextAt(wrong, game::layout::AnswerRow, CentredColumn(9), 9), "G.... ..R");
  EXPECT_NE(game_test::TextAt(wrong, game::layout::VerdictRow, 1, 79).find("FOUT"),
            std::string::npos);
}

// A whole --learn game on the virtual machine: every verdict the learner sees is kept
// already, and the next game asks the pairs missed in it.
TEST(LearningGame, EveryVerdictShownIsKeptAndTheMissesComeBack) {
  console::MemoryStorage storage(Monday);
  learning::ProgressStore store(storage);
  game::GameWords words{Pairs(60), true, {}};
  learning::LearningChooser chooser(store, Direction::forward, "test");
  auto answersKept = [&] {
    const auto found = storage.texts().find("progress");
    if (found == storage.texts().end()) return 0;
    int lines = 0;
    for (std::size_t at = 0; (at = found->second.find("\nanswer\t", at)) != std::string::npos; ++at)
      ++lines;
    return lines;
  };
  std::vector<std::set<std::string>> asked(2);
  for (int game = 0; game < 2; ++game) {
    console::VirtualConsole vc;
    bool typedIn = false;
    int verdicts = 0;
    vc.machine.onWait([&] {
      const console::Screen& screen = vc.screen();
      const std::string verdict = game_test::TextAt(screen, game::layout::VerdictRow, 1, 79);
      if (!typedIn && screen.cursorVisible() && screen.cursorRow() == game::layout::AnswerRow) {
        asked[static_cast<std::size_t>(game)].insert(
            game_test::TextAt(screen, game::layout::GermanRow, 4, 35));
        // Right in the second game, wrong in the first.
        vc.machine.type(game == 0 ? "x" : "");
        vc.machine.pressKey("\r");
        typedIn = true;
      } else if (typedIn && verdict != std::string(79, ' ')) {
        ++verdicts;
        EXPECT_EQ(answersKept(), game * game::WordsPerGame + verdicts)
            << "verdict " << verdicts << " shown before it was kept";
        typedIn = false;
      } else if (screen.at(game::layout::PromptRow, game::layout::PromptColumn).ch == 'D') {
        vc.machine.pressKey("\x1B");
      }
    });
    vc.machine.setTimeLimit(vc.machine.clock() + 4 * 3600);
    game::PlayGame(words, chooser);
    EXPECT_EQ(verdicts, game::WordsPerGame);
  }
  // 50 of 60 asked and missed; the next game has 40 of them and the 10 never asked.
  int missedAgain = 0;
  for (const std::string& word : asked[1]) missedAgain += asked[0].contains(word);
  EXPECT_EQ(missedAgain, 40);
  EXPECT_EQ(asked[1].size(), 50u);
  EXPECT_TRUE(store.messages().empty());
}

}  // namespace

// What --learn keeps and how it chooses: the progress format, the chooser as a pure
// function on a seeded random source and a virtual day, and a game on an own list on the
// virtual machine. The store has tests of its own (progress_store_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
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

// Days counted from 1970-01-01: 20089 up to the start of 2025 and 362 more.
constexpr console::Day Monday = 20451;  // 2025-12-29

std::vector<WordPair> Pairs(int count) {
  std::vector<WordPair> pairs;
  for (int i = 0; i < count; ++i) {
    // The number is in both words, so no two pairs are alike and an index stands for one pair.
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
  EXPECT_NE(text.find("game\t1\t2025-12-29\tforward\t1\t0\t1\t0\t4200\t0\t0\tbuilt-in\n"),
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

// How much is really remembered: a game counts the answers to pairs that were due, each
// pair's first answer of its day, and those right; a new pair, one not yet due and a
// second answer the same day count in its words only.
TEST(ProgressRecord, CountsTheDueAnswersEachPairsFirstOfItsDay) {
  const WordPair pair{"Abend", "avond"};
  struct Case {
    const char* what;
    std::optional<PairProgress> before;
    std::vector<Judgement> answers;  // all on Monday
    std::int64_t dueAnswers, dueRight;
  };
  auto due = [](console::Day dueDay, console::Day lastAsked) {
    return PairProgress{1, 0, 0, lastAsked, lastAsked - 5, 5, 3, dueDay};
  };
  const Case cases[] = {
      {"a new pair", std::nullopt, {Judgement::right}, 0, 0},
      {"due today, right", due(Monday, Monday - 3), {Judgement::right}, 1, 1},
      {"due today, wrong", due(Monday, Monday - 3), {Judgement::wrong}, 1, 0},
      {"due today, out of time", due(Monday, Monday - 3), {Judgement::timeOut}, 1, 0},
      {"overdue", due(Monday - 4, Monday - 7), {Judgement::right}, 1, 1},
      {"due tomorrow", due(Monday + 1, Monday - 2), {Judgement::right}, 0, 0},
      {"missed, then right the same day",
       due(Monday, Monday - 3),
       {Judgement::wrong, Judgement::right, Judgement::right},
       1,
       0},
      {"already answered today", due(Monday, Monday), {Judgement::right}, 0, 0},
  };
  for (const Case& c : cases) {
    Progress progress;
    progress.games[1] = {1, Monday, Direction::forward, "les.txt"};
    if (c.before) progress.pairs[0][learning::PairKey(pair)] = *c.before;
    for (Judgement j : c.answers) progress.record(1, Monday, j, pair, 900);
    const learning::GameRecord& game = progress.games.at(1);
    EXPECT_EQ(game.dueAnswers, c.dueAnswers) << c.what;
    EXPECT_EQ(game.dueRight, c.dueRight) << c.what;
    // Kept in the game's line and read back.
    const learning::ProgressReading reading =
        learning::ReadProgress(learning::WriteProgress(progress));
    ASSERT_TRUE(reading.progress) << c.what << ": " << reading.error;
    EXPECT_EQ(reading.progress->games.at(1), game) << c.what;
  }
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
      {head + "game\t1\t2025-12-29\tforward\t3\t1\t1\t0\t0\t0\t0\tx\n" + end, "line 2: damaged"},
      {head + "game\t1\t2025-12-29\tforward\t2\t1\t1\t2\t0\t0\t0\tx\n" + end, "line 2: damaged"},
      // More due answers than words, more of them right than there are, or than right ones.
      {head + "game\t1\t2025-12-29\tforward\t2\t1\t1\t0\t0\t3\t0\tx\n" + end, "line 2: damaged"},
      {head + "game\t1\t2025-12-29\tforward\t2\t2\t0\t0\t0\t1\t2\tx\n" + end, "line 2: damaged"},
      {head + "game\t1\t2025-12-29\tforward\t2\t1\t1\t0\t0\t2\t2\tx\n" + end, "line 2: damaged"},
      {head + "game\t1\t2025-12-29\tforward\t2\t1\t1\t0\t0\tx\n" + end, "line 2: damaged"},
  };
  for (const Case& c : cases) {
    const learning::ProgressReading reading = learning::ReadProgress(c.text);
    EXPECT_FALSE(reading.progress) << c.text;
    EXPECT_EQ(reading.error, c.error) << c.text;
    EXPECT_EQ(reading.otherVersion, c.otherVersion) << c.text;
  }
}

// ---- The chooser, as a pure function ----

// Plays games with a learner who misses `hard` pairs and knows every other; gives each
// game's pairs in the order asked, the misses that come back included.
struct Learner {
  Learner(std::vector<WordPair> list, std::set<std::size_t> missed)
      : pairs(std::move(list)), hard(std::move(missed)) {}

  std::vector<WordPair> pairs;
  std::set<std::size_t> hard;
  Progress progress{};
  std::mt19937_64 random{1234};
  int games = 0;
  int newPerDay = learning::NewPairsPerDay;

  std::vector<std::size_t> play(console::Day day, int words = game::WordsPerGame) {
    std::vector<const PairProgress*> records;
    for (const WordPair& pair : pairs) records.push_back(progress.find(Direction::forward, pair));
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    auto draw = [&] { return uniform(random); };
    learning::GameOrder order(ChooseWords(records, day, words, newPerDay, draw), words, draw);
    progress.games[++games] = {games, day, Direction::forward, "test", 0, 0, 0};
    std::vector<std::size_t> asked;
    while (const auto next = order.next()) {
      asked.push_back(*next);
      const Judgement judgement = hard.contains(*next) ? Judgement::wrong : Judgement::right;
      const bool first = !progress.find(Direction::forward, pairs[*next]);
      progress.record(games, day, judgement, pairs[*next], 3000);
      // The day of a pair's first answer, as the memory model's schedule keeps it.
      if (first) progress.pairs[0][learning::PairKey(pairs[*next])].firstAsked = day;
      order.judged(*next, judgement);
    }
    return asked;
  }
};

TEST(Chooser, IsAPureFunctionOfProgressDayAndRandomSource) {
  Learner a{Pairs(300), {1, 5, 9}}, b{Pairs(300), {1, 5, 9}};
  for (int game = 0; game < 6; ++game) {
    // Two games share each day, so the comparison covers a second game on the same day as well as
    // the step to the next.
    EXPECT_EQ(a.play(Monday + game / 2), b.play(Monday + game / 2)) << "game " << game;
  }
  Learner c{Pairs(300), {1, 5, 9}};
  // With the same list and the same empty progress the seed is the one difference left, so the
  // random source must have a say in the choice.
  c.random.seed(99);
  Learner d{Pairs(300), {1, 5, 9}};
  EXPECT_NE(c.play(Monday), d.play(Monday));
}

TEST(Chooser, APairMissedInOneGameIsAskedAgainInItAndInTheNextDaysGame) {
  // A different few missed each game, one game a day. A miss is due the next day, before
  // anything new.
  Learner l{Pairs(400), {}};
  std::set<std::size_t> lastMissed;
  for (int game = 0; game < 10; ++game) {
    l.hard.clear();
    for (std::size_t i = static_cast<std::size_t>(game) * 7;
         i < static_cast<std::size_t>(game) * 7 + 400; i += 37) {
      l.hard.insert(i % 400);
    }
    const auto asked = l.play(Monday + game);
    const std::set<std::size_t> askedSet(asked.begin(), asked.end());
    for (std::size_t i : lastMissed)
      EXPECT_TRUE(askedSet.contains(i)) << "game " << game << ", pair " << i;
    lastMissed.clear();
    std::map<std::size_t, int> times;
    for (std::size_t i : asked) ++times[i];
    for (const auto& [pair, count] : times) {
      if (!l.hard.contains(pair)) continue;
      lastMissed.insert(pair);
      // Missed every time: back in the game until it ends.
      const auto first = std::find(asked.begin(), asked.end(), pair) - asked.begin();
      if (first + 11 < static_cast<long>(asked.size())) {
        EXPECT_GE(count, 2) << "game " << game << ", pair " << pair;
      }
    }
  }
}

TEST(Chooser, NoPairTwiceInAGameButTheMissedOnes) {
  for (int size : {1, 2, 7, 49, 50, 51, 734}) {
    Learner learner{Pairs(size), {0, 3}};
    learner.newPerDay = 1000;
    for (int game = 0; game < 4; ++game) {
      const auto asked = learner.play(Monday + game);
      ASSERT_LE(asked.size(), static_cast<std::size_t>(game::WordsPerGame));
      std::map<std::size_t, int> times;
      for (std::size_t i : asked) ++times[i];
      for (const auto& [pair, count] : times) {
        if (!learner.hard.contains(pair)) {
          EXPECT_EQ(count, 1) << size << " pairs, pair " << pair;
        }
      }
      // Pair 0 is always missed, so the game fills; a short list is asked whole.
      EXPECT_EQ(asked.size(), 50u) << size << " pairs, game " << game;
      if (size <= 7) {
        EXPECT_EQ(times.size(), static_cast<std::size_t>(size)) << size << " pairs";
      }
    }
  }
  // Without a miss a short list is asked once and the game ends.
  Learner known{Pairs(7), {}};
  EXPECT_EQ(known.play(Monday).size(), 7u);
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

TEST(Chooser, NewPairsKeepComingInUpToTheDaysLimit) {
  // Every pair known: each day brings the day's new pairs over its four games, no more.
  Learner learner{Pairs(300), {}};
  std::set<std::size_t> seen;
  for (int day = 0; day < 20; ++day) {
    const std::size_t before = seen.size();
    for (int game = 0; game < 4; ++game) {
      for (std::size_t i : learner.play(Monday + day)) seen.insert(i);
    }
    EXPECT_EQ(seen.size() - before, std::min<std::size_t>(300 - before, 20)) << "day " << day;
  }
  EXPECT_EQ(seen.size(), 300u);
}

// ---- Matching ----

TEST(AnswerRules, OwnListsFoldAccentsAndShowTheirSpaces) {
  EXPECT_EQ(game::AnswerTemplate("AVOND", false), "A...D");
  // The first and last letters of the whole answer are shown, not those of each word: one letter
  // and four dots, the space, four dots and one letter. Answers of one or two letters have nothing
  // left to hide.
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
  // Folding covers letters alone; a doubled space is still a different answer.
  EXPECT_FALSE(game::Matches("goede  avond", "goede avond", true));
}

TEST(OwnListGame, TheTemplateShowsTheSpaceAndSmallAccentsCount) {
  using game::layout::CentredColumn;
  const game::GameWords words{{{"Guten Abend", "goede b\x84r"}}, true, {}};  // goede bär
  const console::Screen judged = game_test::PlayOneWord(words, "goede b\x84r").judged;
  EXPECT_EQ(game_test::TextAt(judged, game::layout::GermanRow, CentredColumn(11), 11),
            "Guten Abend");
  EXPECT_EQ(game_test::TextAt(judged, game::layout::RightAnswerRow, CentredColumn(9), 9),
            "GOEDE B\x8ER");
  EXPECT_NE(game_test::TextAt(judged, game::layout::VerdictRow, 1, 79).find("GOED"),
            std::string::npos);

  const console::Screen wrong = game_test::PlayOneWord(words, "").judged;
  EXPECT_EQ(game_test::TextAt(wrong, game::layout::AnswerRow, CentredColumn(9), 9), "G.... ..R");
  EXPECT_NE(game_test::TextAt(wrong, game::layout::VerdictRow, 1, 79).find("FOUT"),
            std::string::npos);
}

// Whole --learn games on the virtual machine: every verdict the learner sees is kept
// already, a miss comes back in the same game, and the next day's game asks the misses
// first, then the day's new pairs, and ends when the list has nothing more for today.
TEST(LearningGame, EveryVerdictShownIsKeptAndTheMissesComeBack) {
  game::GameWords words{Pairs(60), true, {}};
  console::MemoryStorage monday(Monday), tuesday(Monday + 1);
  auto answersKept = [](console::MemoryStorage& storage) {
    const auto found = storage.texts().find("progress");
    if (found == storage.texts().end()) return 0;
    int lines = 0;
    for (std::size_t at = 0; (at = found->second.find("\nanswer\t", at)) != std::string::npos; ++at)
      ++lines;
    return lines;
  };
  std::vector<std::vector<std::string>> asked(2);
  for (int game = 0; game < 2; ++game) {
    console::MemoryStorage& storage = game == 0 ? monday : tuesday;
    if (game == 1) tuesday.texts() = monday.texts();
    learning::ProgressStore store(storage);
    learning::LearningChooser chooser(store, Direction::forward, "test");
    const int keptBefore = answersKept(storage);
    console::VirtualConsole vc;
    bool typedIn = false;
    int verdicts = 0;
    vc.machine.onWait([&] {
      const console::Screen& screen = vc.screen();
      const std::string verdict = game_test::TextAt(screen, game::layout::VerdictRow, 1, 79);
      if (!typedIn && screen.cursorVisible() && screen.cursorRow() == game::layout::AnswerRow) {
        const std::string shown = screen.textAt(game::layout::GermanRow, 4, 35);
        asked[static_cast<std::size_t>(game)].push_back(shown);
        // On Monday each pair wrong at first and right when it comes back; right on Tuesday.
        const auto& before = asked[static_cast<std::size_t>(game)];
        const bool again = std::count(before.begin(), before.end(), shown) > 1;
        vc.machine.type(game == 0 && !again ? "x" : "woord" + shown.substr(4));
        vc.machine.pressKey("\r");
        typedIn = true;
      } else if (typedIn && verdict != std::string(79, ' ')) {
        ++verdicts;
        EXPECT_EQ(answersKept(storage), keptBefore + verdicts)
            << "verdict " << verdicts << " shown before it was kept";
        typedIn = false;
      } else if (game_test::PromptShown(screen)) {
        vc.machine.pressKey("\x1B");
      }
    });
    vc.machine.setTimeLimit(vc.machine.clock() + 4 * 3600);
    EXPECT_TRUE(game::PlayGame(words, chooser));
    EXPECT_EQ(verdicts, static_cast<int>(asked[static_cast<std::size_t>(game)].size()));
    EXPECT_TRUE(store.messages().empty());
  }
  // Monday: the day's 20 new pairs, each missed and back 5 to 10 words later while the
  // game has new pairs left to ask (sooner after), right then; and nothing more today.
  const std::vector<std::string>& first = asked[0];
  ASSERT_EQ(first.size(), 40u);
  const std::set<std::string> missed(first.begin(), first.end());
  EXPECT_EQ(missed.size(), 20u);
  for (std::size_t word = 0; word < 10; ++word) {
    if (std::find(first.begin(), first.begin() + static_cast<long>(word), first[word]) !=
        first.begin() + static_cast<long>(word)) {
      continue;  // itself a miss come back
    }
    const auto back =
        std::find(first.begin() + static_cast<long>(word) + 1, first.end(), first[word]);
    ASSERT_NE(back, first.end()) << "word " << word + 1;
    const auto later = back - first.begin() - static_cast<long>(word);
    EXPECT_GE(later, 5) << "word " << word + 1;
    EXPECT_LE(later, 10) << "word " << word + 1;
  }
  // Tuesday: the 20 misses first, then 20 new, all right; then nothing is left for today.
  const std::vector<std::string>& second = asked[1];
  ASSERT_EQ(second.size(), 40u);
  EXPECT_EQ(std::set<std::string>(second.begin(), second.begin() + 20), missed);
  for (std::size_t word = 20; word < 40; ++word) EXPECT_FALSE(missed.contains(second[word]));
  EXPECT_EQ(std::set<std::string>(second.begin(), second.end()).size(), 40u);
}

}  // namespace

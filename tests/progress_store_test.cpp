// The store of --learn: every answer kept in order on a memory that fails when told, a
// passing failure that loses nothing, damage repaired from what can be read, a power cut
// at every step of a store that knows what is synced, and two programs at once on real
// files with the real lock.
#include "learning/progress_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "console/memory_storage.h"
#include "console/virtual_machine.h"
#include "game/game.h"
#include "learning/learning_chooser.h"
#include "learning/progress_format.h"
#include "terminal/file_storage.h"
#include "tests/crash_storage.h"
#include "tests/game_test_player.h"

namespace {

using game::Judgement;
using learning::PairProgress;
using learning::Progress;
using test_storage::CrashStorage;
using vocabulary::Direction;
using vocabulary::WordPair;

constexpr console::Day Monday = 20451;  // 2025-12-29

// The answers a progress holds, counted in its games.
int Answers(const Progress& progress) {
  int answers = 0;
  for (const auto& [number, game] : progress.games) answers += game.words;
  return answers;
}

// The answers' pairs in the order the text holds them.
std::vector<std::string> AnswerLines(const std::string& text) {
  std::vector<std::string> shown;
  for (std::size_t at = 0; (at = text.find("\nanswer\t", at)) != std::string::npos; ++at) {
    const std::size_t end = text.find('\n', at + 1);
    const std::string line = text.substr(at + 1, end - at - 1);
    shown.push_back(line.substr(line.rfind('\t') + 1));
  }
  return shown;
}

std::vector<WordPair> Pairs(int count) {
  std::vector<WordPair> pairs;
  for (int i = 0; i < count; ++i) {
    pairs.push_back({"Wort" + std::to_string(i), "woord" + std::to_string(i)});
  }
  return pairs;
}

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

// Two stores on one memory, their calls interleaved: the journals merge. (Two real programs
// at once: TwoProgramsAtOnceLoseNothing.)
TEST(ProgressStore, TwoStoresAtOnceMergeTheirJournals) {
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

// Game numbers stop at the format's limit: a game past it is played but not kept, and the
// text stays readable with everything before it, whether the store finds the last number
// taken at the start or another program takes it meanwhile.
TEST(ProgressStore, AGamePastTheLastNumberIsRefusedAndTheTextStaysReadable) {
  const std::int64_t last = learning::MaxCount;
  Progress old;
  old.games[last - 1] = {last - 1, Monday - 1, Direction::forward, "les.txt", 0, 0, 0, 0, 0};
  const std::string refused = "memory:progress has no game number left after " +
                              std::to_string(last) + ", the largest it can keep";
  for (const bool meanwhile : {false, true}) {
    SCOPED_TRACE(meanwhile ? "taken meanwhile" : "taken at the start");
    console::MemoryStorage storage(Monday);
    storage.texts()["progress"] = learning::WriteProgress(old);
    learning::ProgressStore store(storage);
    if (meanwhile) storage.holdLock(true);
    const auto first = store.startGame(Direction::forward, "les.txt");
    EXPECT_EQ(first, last);
    store.record(first, Judgement::right, Word(1));
    if (meanwhile) {
      // Another program's game takes the last number while this one's waits for the lock.
      storage.holdLock(false);
      learning::ProgressStore other(storage);
      other.record(other.startGame(Direction::forward, "les.txt"), Judgement::wrong, Word(2));
    }
    const auto second = store.startGame(Direction::forward, "les.txt");
    store.record(second, Judgement::right, Word(3));
    store.finish();
    const auto reading = learning::ReadProgress(storage.texts().at("progress"));
    ASSERT_TRUE(reading.progress) << reading.error;
    ASSERT_TRUE(reading.progress->games.contains(last));
    EXPECT_EQ(reading.progress->games.rbegin()->first, last);
    EXPECT_EQ(reading.progress->find(Direction::forward, Word(1)) != nullptr, !meanwhile);
    EXPECT_EQ(reading.progress->find(Direction::forward, Word(3)), nullptr);
    EXPECT_EQ(store.messages(),
              std::vector<std::string>{
                  meanwhile ? "the progress of this run was not kept: " + refused
                            : "the progress of this run was kept up to answer 1, and nothing "
                              "after it: " +
                                  refused});
    // The next start reads it as whole.
    learning::ProgressStore next(storage);
    EXPECT_TRUE(next.messages().empty());
  }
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
            "the progress of this run was kept up to answer 1 of 3; the last 2 were not: cannot "
            "write memory:progress: No space left on device");
  // The run goes on remembering: the next game still brings back the miss.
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

// A passing failure (a full disk, another KAVOR keeping the lock) loses nothing: what could
// not be written waits, and goes, in order, with the next answer that can be; the learner
// is told which answers waited. Where the cause lasts to the end, exactly which answers are
// not kept.
TEST(ProgressStore, APassingFailureLosesNothing) {
  struct Case {
    std::string name;
    std::function<void(console::MemoryStorage&, bool)> fail;
    std::string waited;  // the message once all is kept; "" for none
    std::string lasting;
  };
  const Case cases[] = {
      {"a full disk",
       [](console::MemoryStorage& s, bool on) {
         s.failWrites(on ? "cannot write memory:progress: No space left on device" : "");
       },
       "answers 2 to 3 of this run waited (cannot write memory:progress: No space left on "
       "device) and were kept later",
       "the progress of this run was kept up to answer 1 of 3; the last 2 were not: cannot "
       "write memory:progress: No space left on device"},
      {"another KAVOR keeps the lock", [](console::MemoryStorage& s, bool on) { s.holdLock(on); },
       "",
       "the progress of this run was kept up to answer 1 of 3; the last 2 were not: cannot "
       "lock memory:lock: another kavor keeps it"},
  };
  for (const Case& c : cases) {
    for (const bool lasts : {false, true}) {
      SCOPED_TRACE(c.name + (lasts ? ", to the end" : ", for a while"));
      console::MemoryStorage storage(Monday);
      learning::ProgressStore store(storage);
      const int game = store.startGame(Direction::forward, "built-in");
      store.record(game, Judgement::right, Word(1));
      c.fail(storage, true);
      store.record(game, Judgement::wrong, Word(2));
      store.record(game, Judgement::wrong, Word(3));
      ASSERT_TRUE(store.waiting());
      EXPECT_EQ(AnswerLines(storage.texts().at("progress")), std::vector<std::string>{"woord1"});
      if (lasts) {
        store.finish();
        EXPECT_EQ(store.messages(), std::vector<std::string>{c.lasting});
        continue;
      }
      c.fail(storage, false);
      if (c.waited.empty()) {
        store.finish();  // the end of the run
      } else {
        store.record(game, Judgement::right, Word(4));
      }
      const std::vector<std::string> inOrder =
          c.waited.empty() ? std::vector<std::string>{"woord1", "woord2", "woord3"}
                           : std::vector<std::string>{"woord1", "woord2", "woord3", "woord4"};
      EXPECT_EQ(AnswerLines(storage.texts().at("progress")), inOrder);
      EXPECT_FALSE(store.waiting());
      EXPECT_EQ(store.messages(),
                c.waited.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.waited});
      learning::ProgressStore next(storage);
      EXPECT_EQ(next.progress().games.at(game).words, static_cast<int>(inOrder.size()));
    }
  }
}

// The progress removed by hand while answers wait: it is written anew with them, their
// game's start included, and reads back whole.
TEST(ProgressStore, AProgressRemovedWhileAnswersWaitIsWrittenAnewWithThem) {
  console::MemoryStorage storage(Monday);
  learning::ProgressStore store(storage);
  const int game = store.startGame(Direction::forward, "built-in");
  store.record(game, Judgement::right, Word(1));
  storage.failWrites("cannot write memory:progress: Input/output error");
  store.record(game, Judgement::wrong, Word(2));
  storage.texts().erase("progress");
  storage.failWrites("");
  store.record(game, Judgement::wrong, Word(3));
  const auto reading = learning::ReadProgress(storage.texts().at("progress"));
  ASSERT_TRUE(reading.progress) << reading.error;
  EXPECT_EQ(reading.progress->games.at(game).words, 2);
  EXPECT_EQ(AnswerLines(storage.texts().at("progress")),
            (std::vector<std::string>{"woord2", "woord3"}));
}

// At the end of a run a lock that another KAVOR keeps for longer than one wait (many
// programs at once, each folding years of history) is waited for again, so that nothing is
// lost to it; a lock kept for good is given up on, and the learner told what was not kept.
TEST(ProgressStore, TheEndWaitsAgainForALockKeptLongerThanOneWait) {
  struct Case {
    int waitsHeld;
    bool kept;
  };
  for (const Case c : {Case{1, true}, Case{learning::ProgressStore::FinishPatience - 1, true},
                       Case{learning::ProgressStore::FinishPatience, false}}) {
    SCOPED_TRACE(c.waitsHeld);
    console::MemoryStorage storage(Monday);
    learning::ProgressStore store(storage);
    storage.holdLock(true);
    const auto game = store.startGame(Direction::forward, "built-in");
    store.record(game, Judgement::right, Word(1));
    storage.holdLock(false);
    storage.holdLockForWaits(c.waitsHeld);
    store.finish();
    EXPECT_EQ(AnswerLines(storage.texts().count("progress") ? storage.texts().at("progress") : ""),
              c.kept ? std::vector<std::string>{"woord1"} : std::vector<std::string>{});
    EXPECT_EQ(store.unkeptAnswers(), c.kept ? 0 : 1);
  }
}

// A game begun while another KAVOR keeps the lock takes the next number it knows of; where
// the other took that number meanwhile, it is given the one after, its answers with it.
TEST(ProgressStore, AGameBegunWhileTheLockIsKeptTakesAFreeNumberOnceWritten) {
  console::MemoryStorage storage(Monday);
  learning::ProgressStore first(storage), second(storage);
  storage.holdLock(true);
  const int a = first.startGame(Direction::forward, "built-in");
  first.record(a, Judgement::wrong, Word(1));
  storage.holdLock(false);
  const int b = second.startGame(Direction::forward, "built-in");
  second.record(b, Judgement::right, Word(2));
  EXPECT_EQ(a, b) << "both thought the number free";
  first.record(a, Judgement::wrong, Word(3));
  const auto reading = learning::ReadProgress(storage.texts().at("progress"));
  ASSERT_TRUE(reading.progress) << reading.error;
  ASSERT_EQ(reading.progress->games.size(), 2u);
  EXPECT_EQ(reading.progress->games.at(b).words, 1);
  EXPECT_EQ(reading.progress->games.at(b + 1).words, 2);
  EXPECT_EQ(reading.progress->find(Direction::forward, Word(1))->wrong, 1);
  EXPECT_TRUE(first.messages().empty());
}

// One damaged line costs that line only: the damaged text is kept beside whole, the new
// one begins from every record and answer that could be read.
TEST(ProgressStore, ADamagedProgressIsRepairedFromWhatCanBeRead) {
  console::MemoryStorage storage(Monday);
  {
    learning::ProgressStore store(storage);
    const int game = store.startGame(Direction::forward, "built-in");
    store.record(game, Judgement::right, Word(1));
    store.record(game, Judgement::wrong, Word(2));
  }
  learning::ProgressStore{storage};  // compacted
  std::string& text = storage.texts().at("progress");
  text +=
      "garbage typed by hand\nstart\t2\t2025-12-29\tforward\tbuilt-in\n"
      "answer\t2\t2025-12-29\tright\t0\tWort3\twoord3\n";
  const std::string damaged = text;
  learning::ProgressStore store(storage);
  EXPECT_EQ(storage.texts().at("progress.damaged-2025-12-29"), damaged);
  ASSERT_EQ(store.messages().size(), 1u);
  EXPECT_NE(store.messages()[0].find("and a new one was begun from what could be read of it: 2 "
                                     "games, 3 pairs"),
            std::string::npos)
      << store.messages()[0];
  const auto reading = learning::ReadProgress(storage.texts().at("progress"));
  ASSERT_TRUE(reading.progress) << reading.error;
  EXPECT_EQ(Answers(*reading.progress), 3);
  EXPECT_EQ(reading.progress->find(Direction::forward, Word(2))->wrong, 1);
  EXPECT_EQ(store.startGame(Direction::forward, "built-in"), 3);
}

// The version before is kept beside, once, and the progress written in this version.
TEST(ProgressStore, AProgressOfTheVersionBeforeIsKeptBesideAndWrittenAnew) {
  const std::string old =
      "KAVOR progress 1\npair\tforward\t2\t1\t0\t0\t2025-12-28\tWort1\twoord1\n"
      "game\t1\t2025-12-28\tforward\t1\t1\t0\tbuilt-in\n";
  if (learning::ReadProgress(old).version != 1) {
    GTEST_SKIP() << "this reader does not tell the version before from its own";
  }
  for (const bool keptBefore : {false, true}) {
    console::MemoryStorage storage(Monday);
    storage.texts()["progress"] = old;
    if (keptBefore) storage.texts()["progress.version-1"] = "the learner's first";
    learning::ProgressStore store(storage);
    EXPECT_EQ(storage.texts().at("progress.version-1"), keptBefore ? "the learner's first" : old);
    const auto reading = learning::ReadProgress(storage.texts().at("progress"));
    ASSERT_TRUE(reading.progress) << reading.error;
    EXPECT_NE(reading.version, 1);
    EXPECT_EQ(reading.progress->find(Direction::forward, Word(1))->right, 1);
  }
}

// A game start reads the progress again only where it changed since it was last read.
TEST(ProgressStore, AGameStartReadsAgainOnlyWhatChanged) {
  console::MemoryStorage storage(Monday);
  learning::ProgressStore store(storage);
  store.record(store.startGame(Direction::forward, "built-in"), Judgement::right, Word(1));
  const int reads = storage.reads();
  store.record(store.startGame(Direction::forward, "built-in"), Judgement::right, Word(2));
  EXPECT_EQ(storage.reads(), reads) << "read again though only this store wrote";
  {
    learning::ProgressStore other(storage);
    other.record(other.startGame(Direction::forward, "built-in"), Judgement::wrong, Word(3));
  }
  const int game = store.startGame(Direction::forward, "built-in");
  EXPECT_GT(storage.reads(), reads);
  EXPECT_EQ(game, 4);
  ASSERT_NE(store.progress().find(Direction::forward, Word(3)), nullptr);
}

// ---- Power cuts ----

// A power cut at every step of a run that folds a journal, plays two games and is started
// again between them: every answer whose recording returned (whose verdict may have been
// shown) is there after it, at most the one in flight besides, and the progress reads back
// whole.
TEST(ProgressStore, APowerCutAtAnyStepLosesNoKeptAnswer) {
  CrashStorage::Texts before;
  {
    CrashStorage storage(Monday);
    learning::ProgressStore store(storage);
    const int game = store.startGame(Direction::forward, "built-in");
    store.record(game, Judgement::right, Word(0));
    before = storage.synced();
  }
  long cuts = 0;
  for (long cutAt = 0;; ++cutAt) {
    CrashStorage storage(Monday, before, cutAt, static_cast<unsigned>(cutAt));
    int kept = 1;
    try {
      for (int run = 0; run < 2; ++run) {
        learning::ProgressStore store(storage);
        const int game = store.startGame(Direction::forward, "built-in");
        for (int i = 1; i <= 3; ++i) {
          store.record(game, i % 2 ? Judgement::wrong : Judgement::right, Word(run * 3 + i));
          ++kept;
        }
      }
    } catch (const CrashStorage::PowerCut&) {
    }
    if (!storage.cut()) break;
    ++cuts;
    SCOPED_TRACE("power cut at step " + std::to_string(cutAt));
    CrashStorage again(Monday, storage.synced());
    learning::ProgressStore after(again);
    EXPECT_EQ(after.messages(), std::vector<std::string>{});
    const int answers = Answers(after.progress());
    EXPECT_GE(answers, kept);
    EXPECT_LE(answers, kept + 1);
    EXPECT_FALSE(again.synced().contains("progress.damaged-2025-12-29"));
  }
  EXPECT_GT(cuts, 20);
}

// A power cut at every step of a start that finds the progress damaged: the damaged text
// survives whole (still in place, or set aside), and what could be read of it is not lost.
TEST(ProgressStore, APowerCutWhileDamageIsRepairedLosesNeitherTheDamagedTextNorWhatItHeld) {
  CrashStorage::Texts before;
  {
    CrashStorage storage(Monday);
    learning::ProgressStore store(storage);
    const int game = store.startGame(Direction::forward, "built-in");
    store.record(game, Judgement::right, Word(1));
    store.record(game, Judgement::wrong, Word(2));
    before = storage.synced();
  }
  const std::string damaged = before.at("progress") + "garbage\n";
  before["progress"] = damaged;
  long cuts = 0;
  for (long cutAt = 0;; ++cutAt) {
    CrashStorage storage(Monday, before, cutAt, static_cast<unsigned>(cutAt));
    int kept = 2;
    try {
      learning::ProgressStore store(storage);
      const int game = store.startGame(Direction::forward, "built-in");
      store.record(game, Judgement::right, Word(3));
      ++kept;
    } catch (const CrashStorage::PowerCut&) {
    }
    if (!storage.cut()) break;
    ++cuts;
    SCOPED_TRACE("power cut at step " + std::to_string(cutAt));
    const auto& synced = storage.synced();
    const auto aside = synced.find("progress.damaged-2025-12-29");
    EXPECT_TRUE(synced.at("progress") == damaged ||
                (aside != synced.end() && aside->second == damaged))
        << "the damaged text is gone";
    CrashStorage again(Monday, synced);
    learning::ProgressStore after(again);
    EXPECT_GE(Answers(after.progress()), kept);
  }
  EXPECT_GT(cuts, 5);
}

// A whole --learn game on the virtual machine, its power cut at every step of its store:
// no verdict was shown or sounded whose answer the store had not kept.
TEST(ProgressStore, AWholeGameCutAtEveryStepShowedNoVerdictItHadNotKept) {
  game::GameWords words{Pairs(60), true, {}};
  long cuts = 0;
  for (long cutAt = 0;; ++cutAt) {
    SCOPED_TRACE("power cut at step " + std::to_string(cutAt));
    CrashStorage storage(Monday, {}, cutAt, static_cast<unsigned>(cutAt));
    console::VirtualConsole vc;
    int verdictsShown = 0;
    // What had been told the learner by the time each write became durable, and at the cut.
    auto verdictTones = [&] {
      int tones = 0;
      for (const console::ScheduledTone& tone : vc.machine.toneLog()) {
        tones += tone.tone.frequency == 100;  // the one tone of FOUT
      }
      return tones;
    };
    bool typedIn = false;
    vc.machine.onWait([&] {
      const console::Screen& screen = vc.screen();
      const std::string verdict = game_test::TextAt(screen, game::layout::VerdictRow, 1, 79);
      if (!typedIn && screen.cursorVisible() && screen.cursorRow() == game::layout::AnswerRow) {
        vc.machine.type("x");
        vc.machine.pressKey("\r");
        typedIn = true;
      } else if (typedIn && verdict != std::string(79, ' ')) {
        ++verdictsShown;
        typedIn = false;
      } else if (screen.at(game::layout::PromptRow, game::layout::PromptColumn).ch == 'D') {
        vc.machine.pressKey("\x1B");
      }
    });
    vc.machine.setTimeLimit(vc.machine.clock() + 4 * 3600);
    try {
      learning::ProgressStore store(storage);
      learning::LearningChooser chooser(store, Direction::forward, "test");
      game::PlayGame(words, chooser);
    } catch (const CrashStorage::PowerCut&) {
    }
    if (!storage.cut()) break;
    ++cuts;
    CrashStorage again(Monday, storage.synced());
    learning::ProgressStore after(again);
    const int answers = Answers(after.progress());
    EXPECT_GE(answers, verdictsShown);
    EXPECT_GE(answers, verdictTones()) << "a verdict sounded before its answer was kept";
  }
  EXPECT_GT(cuts, game::WordsPerGame);
}

// ---- Two programs ----

// Programs on the same folder at once, with the real lock, each starting again and again
// (and so folding the journal while the others append to it), on a fresh store or one with
// years of history: none loses an answer or is told of trouble (but that some answers
// waited for the lock and were kept later), no game number is given twice.
struct ManyPrograms {
  int programs, runs, history;
};

void PlayAtOnce(const ManyPrograms& many) {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("kavor-many-stores-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  constexpr int Words = 5;
  if (many.history > 0) {
    Progress progress;
    progress.games[1] = {1, Monday, Direction::forward, "built-in", 0, 0, 0};
    for (int i = 0; i < many.history; ++i) {
      progress.record(1, Monday, Judgement::right, {"Alt" + std::to_string(i), "oud"}, 0);
    }
    console::FileStorage(folder / "kavor").replace("progress", learning::WriteProgress(progress));
  }
  std::vector<pid_t> children;
  for (int program = 0; program < many.programs; ++program) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int status = 0;
      try {
        console::FileStorage storage(folder / "kavor");
        for (int run = 0; run < many.runs; ++run) {
          learning::ProgressStore store(storage);
          const int game = store.startGame(Direction::forward, "built-in");
          for (int i = 0; i < Words; ++i) {
            store.record(game, Judgement::right, Word(program * 1000 + run * Words + i));
          }
          store.finish();
          // Answers that waited for another program's lock and were kept later are no
          // trouble (a slow machine makes them common); anything else is.
          for (const std::string& message : store.messages()) {
            if (!message.ends_with("and were kept later")) status = 1;
          }
          if (store.unkeptAnswers() > 0) status = 1;
        }
      } catch (...) {
        status = 2;
      }
      ::_exit(status);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a program was told of trouble";
  }
  console::FileStorage storage(folder / "kavor");
  const auto reading = learning::ReadProgress(storage.read("progress").value_or(""));
  fs::remove_all(folder);
  ASSERT_TRUE(reading.progress) << reading.error;
  const int history = many.history > 0 ? 1 : 0;
  EXPECT_EQ(reading.progress->games.size(),
            static_cast<std::size_t>(many.programs * many.runs + history));
  EXPECT_EQ(Answers(*reading.progress), many.programs * many.runs * Words + many.history);
  int missing = 0;
  for (int program = 0; program < many.programs; ++program) {
    for (int i = 0; i < many.runs * Words; ++i) {
      missing += reading.progress->find(Direction::forward, Word(program * 1000 + i)) == nullptr;
    }
  }
  EXPECT_EQ(missing, 0);
}

TEST(ProgressStore, TwoProgramsAtOnceLoseNothing) {
  PlayAtOnce({.programs = 2, .runs = 40, .history = 0});
}

TEST(ProgressStore, TwentyProgramsAtOnceOnYearsOfHistoryLoseNothing) {
  PlayAtOnce({.programs = 20, .runs = 2, .history = 20000});
}

}  // namespace

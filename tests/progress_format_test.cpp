// The progress format's version 2 and its reading of version 1; damage found and named,
// and what could be read kept; a text cut on a line's edge; the bounds of lines, sides and
// counts; dates read by arithmetic, checked against the calendar.
#include "learning/progress_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>

#include "learning/schedule.h"

namespace {

using game::Judgement;
using learning::PairProgress;
using learning::Progress;
using learning::ReadProgress;
using vocabulary::Direction;
using vocabulary::WordPair;

// Days are counted from 1970-01-01, so dates in the texts below turn into sums on this one:
// 2025-12-31 is Monday + 2, 2026-01-02 is Monday + 4, and 2025-12-20 is Monday - 9.
constexpr console::Day Monday = 20451;  // 2025-12-29

// Two lists' worth: pairs in both directions, games with and without answers.
Progress Sample() {
  Progress progress;
  progress.games[1] = {1, Monday, Direction::forward, "les.txt"};
  progress.games[2] = {2, Monday + 1, Direction::reverse, "les.txt"};
  progress.games[3] = {3, Monday + 2, Direction::forward, "built-in"};
  for (int i = 0; i < 6; ++i) {
    const WordPair pair{"Wort" + std::to_string(i), "woord" + std::to_string(i)};
    // Wrong for i = 0 and 3, right for the other four. Wort1 is therefore never wrong in the
    // sample, which the damage test below relies on when it counts that pair's mistakes.
    progress.record(1, Monday, i % 3 ? Judgement::right : Judgement::wrong, pair, 1000 + i);
    // The sides are swapped because a pair is stored as it was shown. The reverse direction so
    // gets six pairs of its own, and the sample holds 12 pairs and 3 games.
    progress.record(2, Monday + 1, i % 2 ? Judgement::timeOut : Judgement::right,
                    {pair.answer, pair.shown}, 45000);
    progress.record(3, Monday + 2, Judgement::right, pair, 800);
  }
  return progress;
}

TEST(ProgressFormatVersion1, IsReadAsItIsWithEachBoxAStartingState) {
  // The last two lines are a journal: game 3 has no summary of its own, so its counts must come
  // from the answer that follows its start. The text is UTF-8, while the pairs are looked up below
  // in code page 437, where ä is the byte 84 hex.
  const std::string text =
      "KAVOR progress 1\n"
      "pair\tforward\t3\t2\t0\t0\t2025-12-30\tAbend\tavond\n"
      "pair\tforward\t1\t1\t2\t1\t2025-12-31\tBär\tbeer\n"
      "pair\treverse\t5\t7\t1\t0\t2025-12-20\tavond\tAbend\n"
      "game\t1\t2025-12-29\tforward\t3\t1\t2\tles.txt\n"
      "game\t2\t2025-12-30\treverse\t2\t2\t0\tles.txt\n"
      "start\t3\t2026-01-02\tforward\tles.txt\n"
      "answer\t3\t2026-01-02\tright\tAbend\tavond\n";
  const learning::ProgressReading reading = ReadProgress(text);
  ASSERT_TRUE(reading.progress) << reading.error;
  EXPECT_EQ(reading.version, 1);
  const Progress& p = *reading.progress;
  EXPECT_TRUE(p.compactable) << "written again as version 2";
  // Counts kept; the box's days as the stability, the ladder's due day kept.
  const PairProgress* bear = p.find(Direction::forward, {"B\x84r", "beer"});
  ASSERT_TRUE(bear);
  EXPECT_EQ((std::array{bear->right, bear->wrong, bear->timeOuts}),
            (std::array<std::int64_t, 3>{1, 2, 1}));
  // Box 1 starts at a stability of 0.212 days and is due on the day it was last asked. A version 1
  // pair carries a single date, so the first day asked falls on that day too.
  EXPECT_NEAR(bear->stability, 0.212, 1e-12);
  EXPECT_EQ(bear->due, Monday + 2);
  EXPECT_EQ(bear->firstAsked, Monday + 2);
  const PairProgress* back = p.find(Direction::reverse, {"avond", "Abend"});
  ASSERT_TRUE(back);
  // Box 5 stands for 14 days: last asked on 2025-12-20, the pair falls due on 2026-01-03.
  EXPECT_EQ(back->stability, 14);
  EXPECT_EQ(back->due, Monday - 9 + 14);
  // The journal's answer, on its due day, moved the box-3 pair from its starting state.
  const PairProgress* evening = p.find(Direction::forward, {"Abend", "avond"});
  ASSERT_TRUE(evening);
  // Two right answers from the pair's own line and one from the journal. Last asked on 2025-12-30
  // with three days to wait, the pair was due on 2026-01-02, the very day of that answer, so its
  // stability must grow past 3.
  EXPECT_EQ(evening->right, 3);
  EXPECT_EQ(evening->lastAsked, Monday + 4);
  EXPECT_GT(evening->stability, 3);
  EXPECT_EQ(p.games.at(1),
            (learning::GameRecord{1, Monday, Direction::forward, "les.txt", 3, 1, 2, 0, 0}));
  EXPECT_EQ(p.games.at(3).words, 1);
  EXPECT_EQ((std::array{p.games.at(3).dueAnswers, p.games.at(3).dueRight}),
            (std::array<std::int64_t, 2>{1, 1}))
      << "due on its day, and right";
  EXPECT_EQ(p.games.at(1).dueAnswers, 0) << "version 1 kept none";

  // Written as version 2, it reads back the same.
  const std::string written = learning::WriteProgress(p);
  // The round trip compares whole maps of pairs and games, so a field lost or rounded in writing
  // shows up here even if no check above names it.
  const learning::ProgressReading again = ReadProgress(written);
  ASSERT_TRUE(again.progress) << again.error << "\n" << written;
  EXPECT_EQ(again.version, 2);
  EXPECT_EQ(again.progress->pairs, p.pairs);
  EXPECT_EQ(again.progress->games, p.games);
}

TEST(ProgressFormat, ADamagedTextKeepsEveryRecordAndAnswerThatCouldBeRead) {
  const Progress sample = Sample();
  std::string text = learning::WriteProgress(sample);
  // A garbled record among the pairs, a line of garbage and a sound answer in the journal.
  const std::size_t third =
      text.find("\npair\t", text.find("\npair\t", text.find("\npair\t") + 1) + 1);
  // The + 1 steps over the newline that the search matched, so the garbled line stands whole
  // between two sound records and spoils neither.
  text.insert(third + 1, "pair\tforward\tzwei\n");
  text += learning::GameStartLine({4, Monday + 3, Direction::forward, "les.txt"});
  text += "garbage\n";
  text += learning::AnswerLine(4, Monday + 3, Judgement::wrong, {"Wort1", "woord1"}, 5000);
  const learning::ProgressReading reading = ReadProgress(text);
  EXPECT_FALSE(reading.progress);
  EXPECT_NE(reading.error.find(": damaged"), std::string::npos) << reading.error;
  const Progress& readable = reading.readable;
  // Both directions must keep their full number of pairs: the garbled line may neither add a pair
  // nor take a neighbour with it.
  for (std::size_t d = 0; d < 2; ++d) EXPECT_EQ(readable.pairs[d].size(), sample.pairs[d].size());
  ASSERT_EQ(readable.games.size(), 4u);
  EXPECT_EQ(readable.games.at(1), sample.games.at(1));
  EXPECT_EQ(readable.games.at(4).wrong, 1) << "the answer after the garbage";
  // The sample has this pair right in games 1 and 3, so the one mistake can only come from the
  // journal's answer after the garbage.
  EXPECT_EQ(readable.find(Direction::forward, {"Wort1", "woord1"})->wrong, 1);
}

TEST(ProgressFormat, ATextCutOnALineEdgeIsDamagedAndKeepsWhatCameBefore) {
  const std::string text = learning::WriteProgress(Sample());
  const std::size_t records = text.rfind("records\t");
  ASSERT_NE(records, std::string::npos);
  ASSERT_TRUE(ReadProgress(text).progress) << ReadProgress(text).error;
  int cuts = 0;
  // Each cut falls just after a newline, so no line is left half written and only the absent count
  // can give the damage away. The first cut keeps the header alone, the last drops nothing but the
  // count line.
  for (std::size_t at = text.find('\n') + 1; at <= records; at = text.find('\n', at) + 1) {
    const learning::ProgressReading reading = ReadProgress(text.substr(0, at));
    EXPECT_FALSE(reading.progress) << "cut at byte " << at;
    EXPECT_NE(reading.error.find("the records stop before the line that counts them"),
              std::string::npos)
        << reading.error;
    std::size_t read = reading.readable.games.size();
    for (const auto& byKey : reading.readable.pairs) read += byKey.size();
    const std::string before = text.substr(0, at);
    // Newlines give the lines, from which go those marked with '#' and the one header; what
    // remains must equal the pairs and games read. The sum needs exactly one '#' in each such line
    // and none in the sample's words.
    EXPECT_EQ(static_cast<long>(read), std::count(before.begin(), before.end(), '\n') -
                                           std::count(before.begin(), before.end(), '#') - 1)
        << "cut at byte " << at;
    ++cuts;
  }
  EXPECT_GT(cuts, 20);
  // A record taken out of the middle: the count says so.
  std::string missing = text;
  const std::size_t pair = missing.find("\npair\t") + 1;
  // The line goes together with its newline, so every remaining line is still well formed.
  missing.erase(pair, missing.find('\n', pair) + 1 - pair);
  EXPECT_NE(ReadProgress(missing).error.find(": damaged"), std::string::npos);
  // Records after the count, a second count: damage too.
  EXPECT_FALSE(ReadProgress(text + "records\t0\n").progress);
  EXPECT_FALSE(ReadProgress(text + text.substr(text.find("\npair\t") + 1)).progress);
}

TEST(ProgressFormat, LinesSidesAndCountsHaveBounds) {
  const std::string head = "KAVOR progress 2\n";
  // Only the shown side and the counts vary; the other fields stay valid, so a refused case is
  // refused for what it varies.
  auto pair = [](const std::string& shown, const std::string& counts) {
    return "pair\tforward\t5\t2.5\t2025-12-28\t2025-12-29\t2025-12-31\t" + counts + "\t" + shown +
           "\tavond\n";
  };
  // Each ä takes two bytes in UTF-8: 34 of them are 68 bytes and must still pass, which a bound on
  // bytes set at 34 would refuse.
  auto umlauts = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "ä";
    return text;
  };
  const std::string max = std::to_string(learning::MaxCount);
  struct Case {
    std::string record;
    bool readable;
  } const cases[] = {
      {pair(std::string(34, 'a'), "1\t0\t0"), true},  // as long as the game screen shows
      {pair(std::string(35, 'a'), "1\t0\t0"), false},
      {pair(umlauts(34), "1\t0\t0"), true},  // characters, not bytes
      {pair(umlauts(35), "1\t0\t0"), false},
      {pair("Abend", max + "\t0\t0"), true},
      {pair("Abend", std::to_string(learning::MaxCount + 1) + "\t0\t0"), false},
      {pair("Abend", "99999999999999999999999\t0\t0"), false},
      {pair("Abend", "+1\t0\t0"), false},
      {"game\t" + max + "\t2025-12-29\tforward\t" + max + "\t" + max + "\t0\t0\t0\t" + max + "\t" +
           max + "\tx\n",
       true},
      {"game\t" + std::to_string(learning::MaxCount + 1) +
           "\t2025-12-29\tforward\t0\t0\t0\t0\t0\t0\t0\tx\n",
       false},
      {"game\t1\t2025-12-29\tforward\t0\t0\t0\t0\t0\t0\t0\t" + std::string(2000, 'x') + "\n",
       false},
  };
  // The record stands alone between a header and a count of 1, so the count agrees and cannot be
  // the reason for a refusal.
  for (const Case& c : cases) {
    const learning::ProgressReading reading = ReadProgress(head + c.record + "records\t1\n");
    EXPECT_EQ(reading.progress.has_value(), c.readable) << c.record.substr(0, 120) << reading.error;
  }
  EXPECT_EQ(ReadProgress(head + std::string(2000, 'x') + "\nrecords\t0\n").error,
            "line 2: longer than a record can be");

  // A game at the largest count takes no more answers into its counts: they still add up.
  Progress full;
  // The words and the right answers both stand at the bound. Were one more wrong answer counted,
  // right and wrong together would exceed the words, which cannot rise any further. The pair has
  // its own counts and still takes the answer.
  full.games[1] = {1, Monday, Direction::forward, "x", learning::MaxCount, learning::MaxCount};
  full.record(1, Monday, Judgement::wrong, {"Abend", "avond"}, 10);
  EXPECT_EQ(full.games.at(1).wrong, 0);
  EXPECT_EQ(full.find(Direction::forward, {"Abend", "avond"})->wrong, 1);
  EXPECT_TRUE(ReadProgress(learning::WriteProgress(full)).progress);
}

TEST(ProgressFormat, TheJournalKeepsEachAnswersTime) {
  // An empty progress still writes its header and a count of zero, which journal lines need before
  // them to be read.
  std::string text = learning::WriteProgress(Progress{});
  text += learning::GameStartLine({7, Monday, Direction::forward, "les.txt"});
  text += learning::AnswerLine(7, Monday, Judgement::right, {"Abend", "avond"}, 2345);
  text += learning::AnswerLine(7, Monday, Judgement::timeOut, {"B\x84r", "beer"}, 45000);
  // A clock set back can make the time negative; it is written as 0, so the line stays readable.
  text += learning::AnswerLine(7, Monday, Judgement::wrong, {"Tag", "dag"}, -3);  // clock
  EXPECT_NE(text.find("answer\t7\t2025-12-29\tright\t2345\tAbend\tavond\n"), std::string::npos);
  EXPECT_NE(text.find("\twrong\t0\tTag\tdag\n"), std::string::npos);
  const learning::ProgressReading reading = ReadProgress(text);
  ASSERT_TRUE(reading.progress) << reading.error;
  // Three words, 1 right and 2 not, of which 1 ran out of time; the times add up to 2345 + 45000 +
  // 0 = 47345 milliseconds.
  EXPECT_EQ(reading.progress->games.at(7),
            (learning::GameRecord{7, Monday, Direction::forward, "les.txt", 3, 1, 2, 1, 47345}));
  // The reader does not mend a negative time as the writer does: a line holding one counts as
  // damage.
  EXPECT_FALSE(ReadProgress(learning::WriteProgress(Progress{}) +
                            "start\t7\t2025-12-29\tforward\tx\n" +
                            "answer\t7\t2025-12-29\tright\t-5\tAbend\tavond\n")
                   .progress);
}

TEST(ProgressFormat, DatesAreReadAndWrittenAsTheCalendarHasThem) {
  // Every day from 1900 to 2200, against the standard library's calendar.
  using namespace std::chrono;
  // Negative, as 1900 lies before 1970. The range takes in 1900, 2100 and 2200, which are no leap
  // years, and 2000, which is one.
  const int from = sys_days{year{1900} / 1 / 1}.time_since_epoch().count();
  const int to = sys_days{year{2200} / 12 / 31}.time_since_epoch().count();
  for (int day = from; day <= to; ++day) {
    const year_month_day c{sys_days{days{day}}};
    char expected[16];
    std::snprintf(expected, sizeof expected, "%04d-%02u-%02u", static_cast<int>(c.year()),
                  static_cast<unsigned>(c.month()), static_cast<unsigned>(c.day()));
    // An assertion that ends the test at the first wrong day, where an expectation could report
    // nearly 110,000 of them.
    ASSERT_EQ(learning::DateText(day), expected) << day;
  }
  // Sends the date through a whole text as the start of game 1. A refused date gives -1, which is
  // also the day before 1970-01-01, so the good dates tried here are not earlier than that.
  auto readsAs = [](const std::string& date) {
    const auto reading =
        ReadProgress(learning::WriteProgress(Progress{}) + "start\t1\t" + date + "\tforward\tx\n");
    return reading.progress ? reading.progress->games.at(1).date : -1;
  };
  EXPECT_EQ(readsAs("2024-02-29"), Monday - 669);
  EXPECT_EQ(readsAs("2000-02-29"), 11016);
  EXPECT_EQ(readsAs("1970-01-01"), 0);
  // Days and months the calendar lacks, then wrong shapes. "20250-1-01" has the right ten
  // characters in the wrong places, so checking the length alone would let it pass.
  for (const char* bad : {"2025-02-29", "1900-02-29", "2025-13-01", "2025-00-10", "2025-04-31",
                          "2025-1-01", "2025/01/01", "20250-1-01", "2025-01-0a"}) {
    EXPECT_EQ(readsAs(bad), -1) << bad;
  }
}

TEST(ProgressFormat, ListNamesAreKeptShortAndOnOneLine) {
  // A tab would split the field and a newline the record, so each becomes one '?'.
  EXPECT_EQ(learning::StoredListName("les\t1\n.csv"), "les?1?.csv");
  const std::string longName = std::string(254, 'a') + "ä.txt";  // ä across byte 255
  // Cutting at byte 255 would leave the first half of the ä, so the whole character goes and 254
  // bytes remain.
  EXPECT_EQ(learning::StoredListName(longName), std::string(254, 'a'));
  EXPECT_EQ(learning::StoredListName(std::string(300, 'b')).size(), learning::MaxStoredListName);
  // A start line with 5000 bytes of name would be longer than a record can be; shortened first, it
  // reads back.
  learning::GameRecord game{1, Monday, Direction::forward,
                            learning::StoredListName(std::string(5000, 'c'))};
  const auto reading =
      ReadProgress(learning::WriteProgress(Progress{}) + learning::GameStartLine(game));
  EXPECT_TRUE(reading.progress) << reading.error;
}

}  // namespace

namespace {

// What a new progress starts from after damage must itself read back whole: every byte
// of a sample changed in turn, or taken out.
TEST(ProgressFormat, WhateverOneByteBecomesWhatIsReadWritesBackWhole) {
  Progress sample = Sample();
  const std::string text =
      learning::WriteProgress(sample) +
      learning::GameStartLine({4, Monday + 3, Direction::forward, "les.txt"}) +
      learning::AnswerLine(4, Monday + 3, Judgement::wrong, {"Wort1", "woord1"}, 7);
  int damaged = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // The tab and newline break fields and lines, the digits, sign and point alter numbers, and
    // the last two bytes break UTF-8: C3 wants a second byte after it, FF never occurs. The empty
    // string takes the byte out.
    for (const char* change : {"\t", "\n", "x", "0", "9", "-", ".", "\xC3", "\xFF", ""}) {
      const std::string changed = text.substr(0, at) + change + text.substr(at + 1);
      const learning::ProgressReading reading = ReadProgress(changed);
      // Sound or damaged, the result must survive being written: a half-read record kept in the
      // readable part would make the next file damaged as well.
      const Progress& read = reading.progress ? *reading.progress : reading.readable;
      damaged += !reading.progress;
      const learning::ProgressReading again = ReadProgress(learning::WriteProgress(read));
      ASSERT_TRUE(again.progress) << "byte " << at << " as '" << change << "': " << again.error;
      EXPECT_EQ(again.progress->pairs, read.pairs) << "byte " << at;
      EXPECT_EQ(again.progress->games, read.games) << "byte " << at;
    }
  }
  // Some changes leave the text readable, for example a byte replaced by itself. This bound makes
  // sure that the damaged side was really tried.
  EXPECT_GT(damaged, 1000);
}

}  // namespace

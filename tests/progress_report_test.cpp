// What --stats prints, from a progress a learner's week leaves: the whole report against a
// fixture, and its bounds (80 columns, about 40 lines) on a long history and long words.
#include "shell/progress_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "learning/progress_format.h"
#include "tests/progress_fixture.h"

namespace {

using vocabulary::Direction;
using vocabulary::WordPair;

constexpr console::Day NewYearsEve = 20453;  // 2025-12-31, a Wednesday

// The learner's list (in code page 437, as the game keeps it) and a week of its progress.
const std::vector<WordPair> FixturePairs{
    {"Abend", "avond"}, {"B\x84r", "beer"}, {"Gute Nacht", "goedenacht"}, {"Affe", "aap"}};
using test_fixtures::FixtureProgress;

learning::Progress Fixture() {
  learning::ProgressReading reading = learning::ReadProgress(FixtureProgress);
  EXPECT_TRUE(reading.progress) << reading.error;
  return reading.progress ? *reading.progress : learning::Progress{};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

TEST(ProgressReport, TheFixturesWeek) {
  learning::Progress progress = Fixture();
  progress.games.at(4).milliseconds = 150000;  // two and a half minutes
  // Of the answers to due pairs, 2 of 4 right; the other direction's game counts apart.
  progress.games.at(1).dueAnswers = 3;
  progress.games.at(1).dueRight = 1;
  progress.games.at(2).dueAnswers = 1;
  progress.games.at(2).dueRight = 1;
  progress.games.at(3).dueAnswers = 1;
  const std::string report = shell::ProgressReport(progress, FixturePairs, Direction::forward,
                                                   "les.txt", NewYearsEve, true);
  // The day's work is the schedule's: counted as the chooser counts it.
  learning::ListProgress records;
  for (const WordPair& pair : FixturePairs)
    records.push_back(progress.find(Direction::forward, pair));
  const learning::DayWork work = learning::CountDayWork(records, NewYearsEve, 20);
  ASSERT_EQ(work.newLeft, 1) << "Affe, never asked";
  const std::vector<int> week = learning::DueForecast(records, NewYearsEve, 7);
  std::string forecast;
  const char* days[] = {"do", "vr", "za", "zo", "ma", "di", "wo"};
  for (int i = 0; i < 7; ++i) {
    forecast += std::string(i ? ", " : "  ") + days[i] + " " + std::to_string(week[i]);
  }
  auto blocks = [](int count) {
    std::string bar;
    for (int i = 0; i < count; ++i) bar += "\u2588";
    return bar;
  };
  std::string empty;
  const char* weekdays[] = {"do", "vr", "za", "zo", "ma", "di", "wo", "do", "vr", "za", "zo"};
  for (int i = 0; i < 11; ++i) {
    empty += std::string("  ") + weekdays[i] + " 2025-12-" + std::to_string(18 + i) +
             "      0      -      -\n";
  }
  EXPECT_EQ(report,
            "KAVOR: voortgang met les.txt, de eerste kant getoond\n"
            "\n"
            "Vandaag: " +
                std::to_string(work.due) + " te herhalen, 1 nieuw; morgen " +
                std::to_string(work.dueTomorrow) +
                " te herhalen\n"
                "De komende 7 dagen te herhalen:\n" +
                forecast +
                "\n"
                "\n"
                "Gespeelde spellen: 3\n"
                "Antwoorden: 4 goed, 4 fout, 2 tijd om\n"
                "Onthouden: 50 % van 4 te herhalen paren goed (doel: 90 %)\n"
                "\n"
                "De laatste 14 dagen:\n"
                "  dag            antw.   goed   min.\n" +
                empty + "  ma 2025-12-29      3   33 %      0  " + blocks(30) +
                "\n"
                "  di 2025-12-30      2  100 %      0  " +
                blocks(20) +
                "\n"
                "  wo 2025-12-31      3   33 %      3  " +
                blocks(30) +
                "\n"
                "\n"
                "Vaakst gemist:\n"
                "  B\u00e4r                    beer                   4 van de 6 keer gemist\n"
                "  Gute Nacht             goedenacht             2 van de 2 keer gemist\n");

  // Outside a UTF-8 locale the chart is plain ASCII; the other direction has its own games.
  const std::string ascii = shell::ProgressReport(progress, FixturePairs, Direction::forward,
                                                  "les.txt", NewYearsEve, false);
  EXPECT_NE(ascii.find("  di 2025-12-30      2  100 %      0  " + std::string(20, '#') + "\n"),
            std::string::npos)
      << ascii;
  const std::string reversed = shell::ProgressReport(progress, FixturePairs, Direction::reverse,
                                                     "les.txt", NewYearsEve, true);
  EXPECT_NE(reversed.find("de tweede kant getoond\n"), std::string::npos) << reversed;
  EXPECT_NE(reversed.find("Gespeelde spellen: 1\n"), std::string::npos) << reversed;
  EXPECT_NE(reversed.find("Onthouden: 0 % van 1 te herhalen paren goed"), std::string::npos)
      << reversed;
  // No due pair answered yet: nothing to tell.
  progress.games.at(3).dueAnswers = 0;
  EXPECT_NE(shell::ProgressReport(progress, FixturePairs, Direction::reverse, "les.txt",
                                  NewYearsEve, true)
                .find("Onthouden: nog niet bekend (doel: 90 %)\n"),
            std::string::npos);
}

// A year of games, the longest sides a list may have, a list name of wide characters and
// control characters: still 80 columns and about 40 lines, and nothing acts on the terminal.
TEST(ProgressReport, FitsWhateverTheHistoryAndTheWords) {
  std::vector<WordPair> pairs;
  learning::Progress progress;
  for (int i = 0; i < 30; ++i) {
    pairs.push_back({std::string(30, 'A') + "\x84" + std::to_string(1000 + i),
                     std::string(29, 'b') + "\x81" + std::to_string(1000 + i)});
  }
  const std::string name =
      "\u65e5\u672c\u8a9e\u306e\u3068\u3066\u3082\u9577\u3044\u540d\u524d"
      "\x1b[31m-\u00e9\u00e9n-zeer-lange-naam-van-een-lijst.txt\x07";
  const std::string stored = learning::StoredListName(name);
  for (int game = 1; game <= 400; ++game) {
    const console::Day day = NewYearsEve - 365 + game * 365 / 400;
    progress.games[game] = {game, day, Direction::forward, stored, 0, 0, 0};
    for (int word = 0; word < 50; ++word) {
      const auto judgement = (game + word) % 3 ? game::Judgement::right
                             : word % 2        ? game::Judgement::wrong
                                               : game::Judgement::timeOut;
      progress.record(game, day, judgement, pairs[static_cast<std::size_t>(word % 30)], 99999);
    }
  }
  for (const bool utf8 : {true, false}) {
    const std::string report =
        shell::ProgressReport(progress, pairs, Direction::forward, name, NewYearsEve, utf8);
    const std::vector<std::string> lines = Lines(report);
    EXPECT_LE(lines.size(), 40u) << report;
    for (const std::string& line : lines) {
      EXPECT_LE(shell::DisplayColumns(line), shell::ReportColumns) << line;
      for (const char c : line) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << line;
    }
    // The name in what the line leaves it: 35 columns, eleven wide characters among them.
    EXPECT_TRUE(report.starts_with(
        utf8 ? "KAVOR: voortgang met " + name.substr(0, 33) + "\\e[31m-\u00e9\u00e9n-z\u2026, "
             : "KAVOR: voortgang met " + name.substr(0, 33) + "\\e[31m-\u00e9\u00e9n..., "))
        << report;
    EXPECT_NE(report.find(utf8 ? "AAAAAAAAAAAAAAAAAAAAA\u2026 bbbbbbbbbbbbbbbbbbbbb\u2026 "
                               : "AAAAAAAAAAAAAAAAAAA... bbbbbbbbbbbbbbbbbbb... "),
              std::string::npos)
        << report;
  }
}

TEST(ProgressReport, ShortensByColumnsAndShowsControlsAsEscapes) {
  struct Case {
    std::string text;
    std::size_t columns;
    bool utf8;
    std::string shown;
  };
  const Case cases[] = {
      {"abc", 3, true, "abc"},
      {"abcd", 3, true, "ab\u2026"},
      {"abcdef", 5, false, "ab..."},
      {"\u65e5\u672c\u8a9e", 6, true, "\u65e5\u672c\u8a9e"},  // three wide: six columns
      {"\u65e5\u672c\u8a9e", 5, true, "\u65e5\u672c\u2026"},
      {"\u65e5\u672c\u8a9e", 4, true, "\u65e5\u2026"},
      {"e\u0301e\u0301n", 3, true, "e\u0301e\u0301n"},  // combining accents take none
      {"a\x01"
       "b",
       9, true, "a\\x01b"},
      {"\x1b[2J", 9, true, "\\e[2J"},
      {"\xc2\x9b"
       "c",
       9, true, "\\x9bc"},                  // a C1 control
      {"\xff\xc3", 9, true, "\\xff\\xc3"},  // no UTF-8
      {"a\x01"
       "bcdef",
       5, true, "a\u2026"},  // an escape is never cut
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shell::Shortened(c.text, c.columns, c.utf8), c.shown) << c.text;
    EXPECT_LE(shell::DisplayColumns(shell::Shortened(c.text, c.columns, c.utf8)), c.columns)
        << c.text;
  }
}

}  // namespace

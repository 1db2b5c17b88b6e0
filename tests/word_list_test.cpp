// The reader of the learner's own lists: bytes in, pairs in code page 437 or errors with
// line and column out; and the writer, whose output it reads back.
#include "vocabulary/word_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/game_layout.h"
#include "tests/escaped.h"
#include "tests/file_text.h"
#include "tests/fuzz/word_list_invariants.h"
#include "vocabulary/vocabulary.h"

namespace {

using vocabulary::Direction;
using vocabulary::ReadWordList;
using vocabulary::WordListError;
using vocabulary::WordPair;

constexpr std::size_t Longest = game::layout::LongestCentredWord();
const vocabulary::WordListLimits Limits{Longest, Longest};

TEST(WordList, ReadsTheFormatsALearnerExports) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<WordPair> pairs;
  };
  const Case cases[] = {
      {"tab", "Abend\tavond\nAffe\taap\n", {{"Abend", "avond"}, {"Affe", "aap"}}},
      {"no last line end", "Abend\tavond", {{"Abend", "avond"}}},
      {"byte-order mark and CRLF",
       "\xEF\xBB\xBF"
       "Abend\tavond\r\nAffe\taap\r\n",
       {{"Abend", "avond"}, {"Affe", "aap"}}},
      {"comments and blank lines",
       "# my course\n\n   \nAbend\tavond\n#Affe\taap\n",
       {{"Abend", "avond"}}},
      {"semicolon CSV",
       "Abend;avond\nja, nein;ja, nee\n",
       {{"Abend", "avond"}, {"ja, nein", "ja, nee"}}},
      {"comma CSV", "Abend,avond\n", {{"Abend", "avond"}}},
      {"a tab line decides for tabs",
       "ja, nein\tja, nee\nx;y\tz\n",
       {{"ja, nein", "ja, nee"}, {"x;y", "z"}}},
      {"RFC 4180 quotes",
       "\"Abend, der\",\"avond\"\n\"sagt \"\"ja\"\"\",zegt \"ja\"\n",
       {{"Abend, der", "avond"}, {"sagt \"ja\"", "zegt \"ja\""}}},
      {"spaces around sides dropped",
       "  Abend \t avond  \n \"x\" \t y\n",
       {{"Abend", "avond"}, {"x", "y"}}},
      {"converted to code page 437",
       "Bär\tbeer\nÄrmel\tmouw\nçà\tñÆ\n",
       {{"B\x84r", "beer"}, {"\x8Ermel", "mouw"}, {"\x87\x85", "\xA4\x92"}}},
      {"a space inside a side", "Guten Abend\tgoedenavond\n", {{"Guten Abend", "goedenavond"}}},
      {"a pair twice is kept once", "a\tb\na\tb\na\tc\n", {{"a", "b"}, {"a", "c"}}},
      {"the longest sides",
       std::string(Longest, 'x') + "\t" + std::string(Longest, 'y') + "\n",
       {{std::string(Longest, 'x'), std::string(Longest, 'y')}}},
  };
  for (const Case& c : cases) {
    const auto reading = ReadWordList(c.bytes, Direction::forward, Limits);
    EXPECT_TRUE(reading.errors.empty())
        << c.name << ": " << (reading.errors.empty() ? "" : DescribeError(reading.errors[0]));
    ASSERT_EQ(reading.pairs.size(), c.pairs.size()) << c.name;
    for (std::size_t i = 0; i < c.pairs.size(); ++i) {
      EXPECT_EQ(reading.pairs[i], c.pairs[i])
          << c.name << " pair " << i << ": " << tests::Escaped(reading.pairs[i].shown) << " / "
          << tests::Escaped(reading.pairs[i].answer);
    }
  }
}

TEST(WordList, RefusesWithLineAndColumnAndLoadsNothing) {
  struct Case {
    const char* name;
    std::string bytes;
    WordListError::Kind kind;
    int line, column;
    std::string message;
  };
  const std::string tooLong(Longest + 1, 'y');
  const Case cases[] = {
      {"a character the screen lacks", "ok\tgoed\nZoë\tZoë ☃\n", WordListError::unshowable, 2, 9,
       "the character U+2603 (☃) cannot be shown on the screen"},
      {"a control character",
       "a\x01"
       "b\tc\n",
       WordListError::unshowable, 1, 2, "the character U+0001 cannot be shown on the screen"},
      {"a tab inside a CSV side", "x;y\na\tb;c\n", WordListError::unshowable, 2, 2,
       "the character U+0009 cannot be shown on the screen"},
      {"invalid UTF-8", "ok\tgoed\nB\xE4r\tbeer\n", WordListError::invalidUtf8, 2, 2,
       "not UTF-8 text"},
      {"an empty answer", "Abend\t\n", WordListError::emptySide, 1, 7, "the answer is empty"},
      {"an empty word shown", "  ;avond\n", WordListError::emptySide, 1, 3,
       "the word shown is empty"},
      {"no separator", "Abend\tavond\nAffe\n", WordListError::noSeparator, 2, 5,
       "one side only: the two sides are separated by a tab, ';' or ','"},
      {"a line without the answer's column", "#columns:de;nl;tags\na;;c\n",
       WordListError::emptySide, 2, 3, "the answer is empty"},
      {"an unclosed quote", "\"a;b\n", WordListError::unclosedQuote, 1, 1,
       "a quote that is not closed on its line"},
      {"text after a quote", "\"a\"x;b\n", WordListError::textAfterQuote, 1, 4,
       "text after a closing quote"},
      {"an answer too long", "kurz\t" + tooLong + "\n", WordListError::tooLong, 1, 6,
       "the answer is longer than the 34 characters its place on the screen holds"},
      {"a word shown too long", tooLong + "\tkort\n", WordListError::tooLong, 1, 1,
       "the word shown is longer than the 34 characters its place on the screen holds"},
      {"no pair at all", "\xEF\xBB\xBF# nothing yet\r\n\r\n", WordListError::noPair, 0, 0,
       "the list holds no pair"},
      {"an empty file", "", WordListError::noPair, 0, 0, "the list holds no pair"},
  };
  for (const Case& c : cases) {
    const auto reading = ReadWordList(c.bytes, Direction::forward, Limits);
    EXPECT_TRUE(reading.pairs.empty()) << c.name << ": nothing is half-loaded";
    ASSERT_EQ(reading.errors.size(), 1u) << c.name;
    const WordListError& error = reading.errors[0];
    EXPECT_EQ(error.kind, c.kind) << c.name;
    EXPECT_EQ(error.line, c.line) << c.name;
    EXPECT_EQ(error.column, c.column) << c.name;
    EXPECT_EQ(DescribeError(error), c.message) << c.name;
    EXPECT_FALSE(DescribeErrorInDutch(error).empty()) << c.name;
  }
}

TEST(WordList, EveryBadLineIsNamedAndTheLimitsFollowTheDirection) {
  const auto reading = ReadWordList("a\tb\nc\nd\t\ng\th\n", Direction::forward, Limits);
  ASSERT_EQ(reading.errors.size(), 2u);
  EXPECT_EQ(reading.errors[0].line, 2);
  EXPECT_EQ(reading.errors[1].line, 3);

  // Reversed, the second side is shown: a long first side is then a long answer.
  const auto reversed = ReadWordList("Abend\tavond\n", Direction::reverse, {10, 4});
  ASSERT_EQ(reversed.errors.size(), 1u);
  EXPECT_EQ(DescribeError(reversed.errors[0]),
            "the answer is longer than the 4 characters its place on the screen holds");
  EXPECT_EQ(ReadWordList("Abend\tavond\n", Direction::reverse, Limits).pairs,
            (std::vector<WordPair>{{"avond", "Abend"}}));
}

TEST(WordList, TheLimitsKeepEveryWordInsideWhatTheGameBlanks) {
  using namespace game::layout;
  const int first = CentredColumn(Longest);
  EXPECT_GE(first, FeedbackFirstColumn);
  EXPECT_LE(first + static_cast<int>(Longest) - 1, FeedbackLastColumn);
  const int longer = CentredColumn(Longest + 1);
  EXPECT_TRUE(longer < FeedbackFirstColumn ||
              longer + static_cast<int>(Longest) > FeedbackLastColumn);
}

TEST(WordList, PrintedWordsReadBackAsTheBuiltInList) {
  for (Direction direction : {Direction::forward, Direction::reverse}) {
    const auto pairs = vocabulary::BuiltInPairs(direction);
    ASSERT_EQ(pairs.size(), static_cast<std::size_t>(vocabulary::WordCount));
    const std::string text = vocabulary::WriteWordList(pairs, direction);
    const auto reading = ReadWordList(text, direction, Limits);
    EXPECT_TRUE(reading.errors.empty());
    EXPECT_EQ(reading.pairs, pairs);
  }
  const std::string printed =
      vocabulary::WriteWordList(vocabulary::BuiltInPairs(Direction::forward), Direction::forward);
  EXPECT_TRUE(printed.starts_with("ABEND\tAVOND\nABHANG\tHELLING\n"));
  EXPECT_NE(printed.find("\xC3\x84HNLICH\tOVEREENKOMSTIG\n"), std::string::npos);

  // Sides that would read back as something else are quoted.
  const std::vector<WordPair> awkward{{"#1", "\"quoted\""}};
  EXPECT_EQ(ReadWordList(vocabulary::WriteWordList(awkward, Direction::forward), Direction::forward,
                         Limits)
                .pairs,
            awkward);
}

// The fuzz target's seeds, replayed through its rules in every test run.
TEST(WordList, EverySeedOfTheFuzzCorpusKeepsTheRules) {
  namespace fs = std::filesystem;
  const fs::path corpus = fs::path(KAVOR_SOURCE_DIR) / "tests" / "fuzz" / "word_list_corpus";
  int seeds = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(corpus)) {
    EXPECT_EQ(word_list_invariants::CheckReader(test_files::FileText(entry.path())), "")
        << entry.path();
    ++seeds;
  }
  EXPECT_GE(seeds, 5);
}

TEST(WordList, AHundredThousandPairsLoad) {
  std::string text;
  for (int i = 0; i < 100000; ++i) {
    text += "Wort" + std::to_string(i) + "\twoord" + std::to_string(i) + "\n";
  }
  const auto reading = ReadWordList(text, Direction::forward, Limits);
  EXPECT_TRUE(reading.errors.empty());
  EXPECT_EQ(reading.pairs.size(), 100000u);
}

}  // namespace

// The reader of the learner's own lists: bytes in, pairs in code page 437 or errors with
// line and column out; and the writer, whose output it reads back.
#include "vocabulary/word_list.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "game/game_layout.h"
#include "shell/command_line.h"
#include "tests/escaped.h"
#include "tests/file_text.h"
#include "tests/fuzz/word_list_invariants.h"
#include "vocabulary/kvtml_list.h"
#include "vocabulary/vocabulary.h"

namespace {

using vocabulary::Direction;
using vocabulary::ReadWordList;
using vocabulary::WordListError;
using vocabulary::WordPair;

// The layout decides the width, yet the messages expected below spell it out as 34 characters, so
// a change to the screen's word place breaks those strings too. Both limits are the same here;
// only a test that passes its own limits can tell the two sides apart.
constexpr std::size_t Longest = game::layout::LongestCentredWord();
const vocabulary::WordListLimits Limits{Longest, Longest};

TEST(WordList, ReadsTheFormatsALearnerExports) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<WordPair> pairs;
  };
  // Literals are broken after some \x escapes because such an escape takes in every hex digit that
  // follows: "\xBF" joined to "Abend" would swallow the A. The expected sides are bytes of code
  // page 437, so the two UTF-8 bytes of ä become the single byte 0x84.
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
  // DescribeError has no using-declaration; it is found through the namespace of its argument. The
  // size is asserted, not just expected, because the loop below indexes both lists by the same i.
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
  // One character more than the limit, so this and the case of exactly Longest characters in the
  // test above pin both sides of the boundary.
  const std::string tooLong(Longest + 1, 'y');
  // Columns count characters from 1, not bytes: in "Zoë\tZoë ☃" the snowman is character 9, though
  // it starts at byte 11. An empty side is placed where its text would begin, so "Abend\t" gives
  // 7, and a missing separator one past the end of the line, so "Affe" gives 5. A list with no
  // pair has no line to blame and gives 0:0.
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
    // Several cases begin with a good line such as "ok\tgoed". It must not come back either: one
    // error empties the whole result, so a caller cannot start a game with part of a list.
    const auto reading = ReadWordList(c.bytes, Direction::forward, Limits);
    EXPECT_TRUE(reading.pairs.empty()) << c.name << ": nothing is half-loaded";
    // Asserted because errors[0] is read next. One fault must give exactly one error, with no
    // second complaint from the same line.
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
  // The limits are {shown, answer} and apply after the swap: "avond" is shown and its 5 characters
  // fit in 10, while "Abend" is the answer and its 5 exceed 4. Limits applied to the file's
  // columns instead would blame the wrong side.
  ASSERT_EQ(reversed.errors.size(), 1u);
  EXPECT_EQ(DescribeError(reversed.errors[0]),
            "the answer is longer than the 4 characters its place on the screen holds");
  EXPECT_EQ(ReadWordList("Abend\tavond\n", Direction::reverse, Limits).pairs,
            (std::vector<WordPair>{{"avond", "Abend"}}));
}

TEST(WordList, TheLimitsKeepEveryWordInsideWhatTheGameBlanks) {
  using namespace game::layout;
  // A word of Longest characters fills the columns from first to first + Longest - 1, and both
  // ends must lie in the range that the game blanks. Otherwise letters of an old word would stay
  // on the screen.
  const int first = CentredColumn(Longest);
  EXPECT_GE(first, FeedbackFirstColumn);
  EXPECT_LE(first + static_cast<int>(Longest) - 1, FeedbackLastColumn);
  // One character more has its last column at longer + Longest. Centring may push out just one
  // end, so either one outside the range is enough to show that Longest is the greatest width that
  // fits, not merely a width that fits.
  const int longer = CentredColumn(Longest + 1);
  EXPECT_TRUE(longer < FeedbackFirstColumn ||
              longer + static_cast<int>(Longest) > FeedbackLastColumn);
}

TEST(WordList, PrintedWordsReadBackAsTheBuiltInList) {
  // The same direction goes to the writer and the reader. The reader swaps the sides for reverse,
  // so the writer has to put the word shown second there, or the pairs would come back turned
  // round.
  for (Direction direction : {Direction::forward, Direction::reverse}) {
    const auto pairs = vocabulary::BuiltInPairs(direction);
    ASSERT_EQ(pairs.size(), static_cast<std::size_t>(vocabulary::WordCount));
    const std::string text = vocabulary::WriteWordList(pairs, direction);
    // The reader keeps a repeated pair only once, so the comparison below also relies on the
    // built-in pairs being distinct.
    const auto reading = ReadWordList(text, direction, Limits);
    EXPECT_TRUE(reading.errors.empty());
    EXPECT_EQ(reading.pairs, pairs);
  }
  const std::string printed =
      vocabulary::WriteWordList(vocabulary::BuiltInPairs(Direction::forward), Direction::forward);
  EXPECT_TRUE(printed.starts_with("ABEND\tAVOND\nABHANG\tHELLING\n"));
  // The printed text is UTF-8, with C3 84 for Ä, while the pairs in memory hold that letter as one
  // byte of code page 437.
  EXPECT_NE(printed.find("\xC3\x84HNLICH\tOVEREENKOMSTIG\n"), std::string::npos);

  // Sides that would read back as something else are quoted.
  const std::vector<WordPair> awkward{{"#1", "\"quoted\""}};
  // Written bare, "#1" at the start of a line would be skipped as a comment, and the second side
  // would lose its quotes as CSV quoting.
  EXPECT_EQ(ReadWordList(vocabulary::WriteWordList(awkward, Direction::forward), Direction::forward,
                         Limits)
                .pairs,
            awkward);
}

// The fuzz target's seeds, replayed through its rules in every test run.
TEST(WordList, EverySeedOfTheFuzzCorpusKeepsTheRules) {
  namespace fs = std::filesystem;
  // The path starts from the source folder set by the build, so the test does not depend on the
  // working directory. A missing folder makes the iterator throw, which fails the test.
  const fs::path corpus = fs::path(KAVOR_SOURCE_DIR) / "tests" / "fuzz" / "word_list_corpus";
  int seeds = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(corpus)) {
    // CheckReader returns an empty string when its rules hold; anything else is printed by the
    // comparison, next to the seed's path.
    EXPECT_EQ(word_list_invariants::CheckReader(test_files::FileText(entry.path())), "")
        << entry.path();
    ++seeds;
  }
  // Without a lower bound an emptied folder would pass with nothing checked. New seeds need no
  // change here.
  EXPECT_GE(seeds, 5);
}

TEST(Kvtml, EverySeedOfTheFuzzCorpusKeepsTheRules) {
  namespace fs = std::filesystem;
  const fs::path corpus = fs::path(KAVOR_SOURCE_DIR) / "tests" / "fuzz" / "kvtml_corpus";
  int seeds = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(corpus)) {
    // The name is passed along because a .kvtml ending makes a list KVTML whatever its bytes are,
    // as the KindOfList checks below show. This test has no skip, so the seeds must keep the rules
    // in a build without KVTML as well.
    EXPECT_EQ(word_list_invariants::CheckReader(test_files::FileText(entry.path()), "list.kvtml"),
              "")
        << entry.path();
    ++seeds;
  }
  EXPECT_GE(seeds, 4);
}

// The command line's choice of columns and lesson, which the reader gets as they are.
TEST(WordListOptions, ColumnsAndLessonChooseFromAList) {
  // An empty refusal marks arguments that must parse. The arguments begin after the program's
  // name, and columns of {0, 0} mean that none were asked for.
  struct Case {
    std::vector<const char*> arguments;
    std::array<int, 2> columns;
    std::string lesson;
    std::string refusal;
  };
  const Case cases[] = {
      {{"-w", "x.txt", "--columns", "3,1"}, {3, 1}, "", ""},
      {{"-w", "x.kvtml", "--columns=2,3", "--lesson", "Tiere"}, {2, 3}, "Tiere", ""},
      {{"-w", "x.kvtml", "--lesson=Lektion 1"}, {0, 0}, "Lektion 1", ""},
      {{"-w", "x.txt", "--columns", "1,1"},
       {0, 0},
       "",
       "'--columns' needs two different column numbers such as 1,2, not '1,1'"},
      {{"-w", "x.txt", "--columns", "0,2"},
       {0, 0},
       "",
       "'--columns' needs two different column numbers such as 1,2, not '0,2'"},
      {{"-w", "x.txt", "--columns"}, {0, 0}, "", "'--columns' needs two columns"},
      {{"--lesson", "Tiere"},
       {0, 0},
       "",
       "--columns and --lesson choose from a list: they need --words"},
      {{"-w", "x.kvtml", "--lesson="}, {0, 0}, "", "an empty lesson name"},
  };
  for (const Case& c : cases) {
    const auto parsed = shell::ParseCommandLine(c.arguments);
    // A refused command line yields only its message, so the columns and lesson of such a case are
    // placeholders and are not compared.
    if (!c.refusal.empty()) {
      ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.refusal;
      EXPECT_EQ(std::get<std::string>(parsed), c.refusal);
      continue;
    }
    // The streamed message is evaluated only when the assertion fails. With Options in the
    // variant, std::get<std::string> would throw.
    ASSERT_TRUE(std::holds_alternative<shell::Options>(parsed)) << std::get<std::string>(parsed);
    EXPECT_EQ(std::get<shell::Options>(parsed).columns, c.columns);
    EXPECT_EQ(std::get<shell::Options>(parsed).lesson, c.lesson);
  }
}

TEST(WordList, AHundredThousandPairsLoad) {
  std::string text;
  // Each number makes a different pair, so dropping duplicates must not shrink the count. The
  // longest side, "woord99999", has 10 characters, well inside the limit. A duplicate check that
  // compared each pair with all earlier ones would make this test very slow.
  for (int i = 0; i < 100000; ++i) {
    text += "Wort" + std::to_string(i) + "\twoord" + std::to_string(i) + "\n";
  }
  const auto reading = ReadWordList(text, Direction::forward, Limits);
  EXPECT_TRUE(reading.errors.empty());
  EXPECT_EQ(reading.pairs.size(), 100000u);
}

// ---- Flash-card exports, more columns, letters, KVTML ----

using vocabulary::WordListRequest;

// The defaults stand for a plain run: columns of {0, 0} leave the choice to the reader, and an
// empty lesson name takes the whole file.
WordListRequest Request(std::array<int, 2> columns = {0, 0}, std::string lesson = "",
                        Direction direction = Direction::forward) {
  WordListRequest request;
  request.direction = direction;
  request.limits = Limits;
  request.columns = columns;
  request.lesson = std::move(lesson);
  return request;
}

std::filesystem::path Fixture(const char* name) {
  return std::filesystem::path(KAVOR_SOURCE_DIR) / "tests" / "data" / "word_lists" / name;
}

// Gives one "line:column: message" line for each error kept, and an empty string for none. A
// single comparison thus checks number, order, place and wording, and a failure prints what went
// wrong. Errors beyond the cap on kept ones do not appear here; errorCount has them.
std::string Described(const vocabulary::WordListReading& reading) {
  std::string text;
  for (const WordListError& error : reading.errors) {
    text += std::to_string(error.line) + ":" + std::to_string(error.column) + ": " +
            DescribeError(error) + "\n";
  }
  return text;
}

TEST(WordListExports, AFlashCardExportIsReadAsItsProgramMeantIt) {
  const auto reading = ReadWordList(test_files::FileText(Fixture("cards-html.txt")), Request());
  EXPECT_EQ(Described(reading), "");
  EXPECT_EQ(reading.pairs, (std::vector<WordPair>{{"Guten Tag", "goedendag"},
                                                  {"der Hund", "de hond"},
                                                  {"Brot & Butter", "brood & boter"},
                                                  {"das M\x84"
                                                   "dchen",
                                                   "meisje"},
                                                  {"die Katze", "de kat"}}));
  // The languages are ordered as shown and answer, not as the file's columns, so reversing the
  // direction has to swap them together with the pairs.
  EXPECT_EQ(reading.languages, (std::array<std::string, 2>{"de", "nl"}));
  const auto reversed = ReadWordList(test_files::FileText(Fixture("cards-html.txt")),
                                     Request({0, 0}, "", Direction::reverse));
  EXPECT_EQ(reversed.languages, (std::array<std::string, 2>{"nl", "de"}));
  EXPECT_EQ(reversed.pairs.front(), (WordPair{"goedendag", "Guten Tag"}));

  // A spreadsheet's CSV: a byte-order mark, CRLF, an empty cell after the two.
  const auto sheet = ReadWordList(test_files::FileText(Fixture("sheet.csv")), Request());
  EXPECT_EQ(Described(sheet), "");
  EXPECT_EQ(sheet.pairs, (std::vector<WordPair>{
                             {"Stuhl", "stoel"}, {"Tisch", "tafel"}, {"Stra\xE1\"e", "straat"}}));
}

TEST(WordListExports, HeadersColumnsAndHtml) {
  struct Case {
    const char* name;
    std::string bytes;
    std::array<int, 2> columns;
    std::vector<WordPair> pairs;
  };
  // With columns 1, 2 and 4 claimed by headers, the sides are the first two left, 3 and 5: "Hund"
  // and "hond". In {3, 1} the first number is the word shown, so "a\tb\tc" gives c and a. &#xE4;
  // and &#252; are ä and ü, stored as 0x84 and 0x81.
  const Case cases[] = {
      {"a tags column is no side", "Hund\thond\tTier\n", {0, 0}, {{"Hund", "hond"}}},
      {"a named separator", "#separator:Pipe\nHund|hond|x\n", {0, 0}, {{"Hund", "hond"}}},
      {"a separator as itself",
       "#separator:|\nja, nein|ja, nee\n",
       {0, 0},
       {{"ja, nein", "ja, nee"}}},
      {"the program's own columns are left out",
       "#separator:semicolon\n#guid column:1\n#notetype column:2\n#deck column:4\n"
       "x1;Basic;Hund;Tiere;hond\n",
       {0, 0},
       {{"Hund", "hond"}}},
      {"columns asked for", "a\tb\tc\n", {3, 1}, {{"c", "a"}}},
      {"HTML said to be none", "#html:false\n<b>x</b>\t&amp;\n", {0, 0}, {{"<b>x</b>", "&amp;"}}},
      {"HTML plainly, without headers",
       "Guten&nbsp;Tag\tgoede<br>dag\n",
       {0, 0},
       {{"Guten Tag", "goede dag"}}},
      {"character references",
       "#html:true\n&#xE4;&#252;&lt;\t&quot;x&quot;\n",
       {0, 0},
       {{"\x84\x81<", "\"x\""}}},
      {"a lone angle bracket is no HTML", "a < b\tc > d\n", {0, 0}, {{"a < b", "c > d"}}},
  };
  for (const Case& c : cases) {
    const auto reading = ReadWordList(c.bytes, Request(c.columns));
    EXPECT_EQ(Described(reading), "") << c.name;
    EXPECT_EQ(reading.pairs, c.pairs) << c.name;
  }
}

TEST(WordListLetters, ADictionarysLettersAreWrittenInTheCodePage) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string cp437;
  };
  const Case cases[] = {
      {"the Dutch ij", "\xC4\xB3s / \xC4\xB2sselmeer", "ijs / IJsselmeer"},
      {"the ligatures", "Man\xC5\x93uvre \xC5\x92uvre \xEF\xAC\x81n", "Manoeuvre OEuvre fin"},
      {"a Unicode hyphen and dashes", "Baden\xE2\x80\x90W\xC3\xBCrttemberg \xE2\x80\x93 ja",
       "Baden-W\x81rttemberg - ja"},
      {"a decomposed umlaut", "Ba\xCC\x88r", "B\x84r"},
      {"a decomposed capital", "A\xCC\x88rmel", "\x8Ermel"},
      {"a capital the code page has small only", "ABESSINI\xC3\x8B", "ABESSINI\x89"},
      {"typographic quotes and an ellipsis",
       "\xE2\x80\x9Ehallo\xE2\x80\x9C, it\xE2\x80\x99s\xE2\x80\xA6", "\"hallo\", it's..."},
      {"a no-break space", "ein\xC2\xA0Tag", "ein Tag"},
  };
  for (const Case& c : cases) {
    // Each spelling is put on the side shown, with a plain x as its answer, so an error can come
    // only from the letters under test.
    const auto reading = ReadWordList(c.utf8 + "\tx\n", Request());
    EXPECT_EQ(Described(reading), "") << c.name;
    ASSERT_EQ(reading.pairs.size(), 1u) << c.name;
    // Both strings are escaped before comparing, because raw code-page bytes are not valid UTF-8
    // and would be unreadable in a failure message.
    EXPECT_EQ(tests::Escaped(reading.pairs[0].shown), tests::Escaped(c.cp437)) << c.name;
  }
  // What has no spelling is refused where it stands: a mark on a letter the code page
  // lacks with it, a letter it lacks altogether.
  const auto refused = ReadWordList(
      "q\xCC\x88\tx\nok\t\xC5\x82\xC3\xB3"
      "d\xC5\xBA\n",
      Request());
  EXPECT_EQ(Described(refused),
            "1:2: the character U+0308 (\xCC\x88) cannot be shown on the screen\n"
            "2:4: the character U+0142 (\xC5\x82) cannot be shown on the screen\n");
}

TEST(WordListErrors, EveryRefusalIsCountedAndTheMessageSaysHowManyAreShown) {
  std::string bytes;
  // Each line has one side only, so there are 310 errors, well above the number that is kept.
  for (int i = 0; i < 310; ++i) bytes += "x\n";
  const auto reading = ReadWordList(bytes, Request());
  // The list of errors is capped, while errorCount goes on counting. Code that wants the total
  // must use errorCount, since errors.size() stops at the cap.
  EXPECT_EQ(reading.errors.size(), vocabulary::MostErrorsShown);
  EXPECT_EQ(reading.errorCount, 310u);
  EXPECT_EQ(vocabulary::DescribeErrorCount(reading), "the first 20 of 310 errors are shown");
  EXPECT_EQ(vocabulary::DescribeErrorCountInDutch(reading),
            "de eerste 20 van 310 fouten staan hier");
  EXPECT_TRUE(reading.pairs.empty());

  const auto few = ReadWordList("a\tb\nc\n", Request());
  EXPECT_EQ(few.errorCount, 1u);
  // The count message is empty when every error is already in the list, so a caller has nothing
  // extra to print.
  EXPECT_EQ(vocabulary::DescribeErrorCount(few), "");
  EXPECT_EQ(vocabulary::ErrorPlace("list.txt", few.errors[0]), "list.txt:2:2");

  struct Case {
    const char* name;
    std::string bytes;
    std::array<int, 2> columns;
    std::string errors;
  };
  // A header's fault is placed at its value: "#separator:" has 11 characters, so "dots" starts at
  // 12. In "d\te" the missing third column is placed one past the end, at 4. When "#columns" names
  // only two columns, asking for a third is refused once at the header, although the line below
  // has three fields.
  const Case cases[] = {
      {"a separator nobody knows",
       "#separator:dots\na\tb\n",
       {0, 0},
       "1:12: a header whose value this program does not know\n"},
      {"a side left empty by its HTML",
       "#html:true\n<img src=\"x.jpg\">\thond\n",
       {0, 0},
       "2:1: the word shown is empty\n"},
      {"a line without the column asked for",
       "a\tb\tc\nd\te\n",
       {1, 3},
       "2:4: no column 3 on this line\n"},
      {"a column the header does not name",
       "#columns:Deutsch\tNederlands\na\tb\tc\n",
       {1, 3},
       "1:1: the list has no column 3\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Described(ReadWordList(c.bytes, Request(c.columns))), c.errors) << c.name;
  }
}

TEST(WordListWriting, SidesThatLookLikeHtmlReadBackAsThemselves) {
  // Read as HTML, "a<b>c" would lose its tag and "&amp;" would shrink to "&". The writer therefore
  // has to put the html header in front of the pairs.
  const std::vector<WordPair> pairs{{"a<b>c", "x &amp; y"}, {"[sound:x]", "z"}};
  const std::string text = vocabulary::WriteWordList(pairs, Direction::forward);
  EXPECT_TRUE(text.starts_with("#html:false\n"));
  EXPECT_EQ(ReadWordList(text, Request()).pairs, pairs);
}

TEST(Kvtml, ALessonOrAllOfAFileInTheLanguagesAskedFor) {
  const std::string file = test_files::FileText(Fixture("two-lessons.kvtml"));
  // The bytes alone are enough to recognise KVTML, and so is the name alone, in either letter
  // case. These checks stand before the skip because they must also hold in a build that cannot
  // read such files.
  EXPECT_EQ(vocabulary::KindOfList("", file), vocabulary::ListKind::kvtml);
  EXPECT_EQ(vocabulary::KindOfList("Tiere.KVTML", "x"), vocabulary::ListKind::kvtml);
  EXPECT_EQ(vocabulary::KindOfList("list.txt", "Hund\thond"), vocabulary::ListKind::text);
  if (!vocabulary::ReadsKvtml()) GTEST_SKIP() << "this build reads no KVTML (KAVOR_KVTML is off)";
  struct Case {
    const char* name;
    std::array<int, 2> columns;
    std::string lesson;
    Direction direction;
    std::vector<WordPair> pairs;
    std::array<std::string, 2> languages;
  };
  // A lesson brings the lessons inside it, so "Tiere" includes the pair of "Katzen", but not the
  // other way round. Columns {3, 1} name English and then German; reversed, the second is shown,
  // which gives "das Brot" with "the bread" as its answer.
  const Case cases[] = {
      {"all",
       {0, 0},
       "",
       Direction::forward,
       {{"der Hund", "de hond"}, {"die Katze", "de kat"}, {"das Brot", "het brood"}},
       {"de", "nl"}},
      {"a lesson and the lesson inside it",
       {0, 0},
       "Tiere",
       Direction::forward,
       {{"der Hund", "de hond"}, {"die Katze", "de kat"}},
       {"de", "nl"}},
      {"a lesson inside another",
       {0, 0},
       "Katzen",
       Direction::forward,
       {{"die Katze", "de kat"}},
       {"de", "nl"}},
      {"other languages, reversed",
       {3, 1},
       "Essen",
       Direction::reverse,
       {{"das Brot", "the bread"}},
       {"de", "en"}},
  };
  for (const Case& c : cases) {
    const auto reading = ReadWordList(file, Request(c.columns, c.lesson, c.direction));
    EXPECT_EQ(Described(reading), "") << c.name;
    EXPECT_EQ(reading.pairs, c.pairs) << c.name;
    EXPECT_EQ(reading.languages, c.languages) << c.name;
  }
  // A lesson or language that is not there belongs to no line, so these errors carry the place
  // 0:0.
  EXPECT_EQ(Described(ReadWordList(file, Request({0, 0}, "V\xC3\xB6gel"))),
            "0:0: no lesson is called 'V\xC3\xB6gel'\n");
  EXPECT_EQ(Described(ReadWordList(file, Request({1, 4}))), "0:0: the list has no column 4\n");
  EXPECT_EQ(Described(ReadWordList(test_files::FileText(Fixture("one-language.kvtml")), Request())),
            "0:0: the file holds one language only; a list needs two\n");
}

TEST(Kvtml, AHostileFileIsRefusedWithItsPlace) {
  if (!vocabulary::ReadsKvtml()) GTEST_SKIP() << "this build reads no KVTML (KAVOR_KVTML is off)";
  // Here b stands for ten times a, and each a for ten letters. The expected place 3:13 is the
  // opening quote of a's value, so the file is refused at the first declaration, before &b; is
  // ever expanded.
  const std::string laughs =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE kvtml [\n <!ENTITY a \"aaaaaaaaaa\">\n"
      " <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n]>\n<kvtml version=\"2.0\">&b;</kvtml>\n";
  std::string deep = "<kvtml version=\"2.0\">";
  // The elements are never closed, so the refusal has to come from the depth and not from the end
  // of the file. The root tag takes 21 columns and each <a> three. The root is level 1, so level
  // 33, the first one too deep, starts at 22 + 3 * 31 = 115.
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  std::string huge =
      "<kvtml version=\"2.0\"><identifiers><identifier id=\"0\"/><identifier "
      "id=\"1\"/></identifiers><entries><entry id=\"0\">\n<translation id=\"0\">"
      "<text>";
  huge += std::string(8 << 20, 'x') +
          "</text></translation><translation id=\"1\"><text>y</text>"
          "</translation></entry></entries></kvtml>";
  struct Case {
    const char* name;
    std::string bytes;
    std::string errors;
  };
  const Case cases[] = {
      {"entities that expand", laughs, "3:13: an entity declaration: entities are not read\n"},
      {"deep nesting", deep,
       "1:" + std::to_string(22 + 3 * 31) + ": elements nested deeper than 32\n"},
      {"a huge text", huge,
       "2:21: the word shown is longer than the 34 characters its place on the screen holds\n"},
      {"no XML", "<kvtml version=\"2.0\"><entries>",
       "1:31: not well-formed XML: no element found\n"},
      {"another XML", "<?xml version=\"1.0\"?><html/>", "1:22: XML, but no KVTML 2.0 vocabulary\n"},
  };
  // All of these are expected as ordinary errors in the reading: no exception may leave the
  // reader, whatever the file holds.
  for (const Case& c : cases) {
    EXPECT_EQ(Described(ReadWordList(c.bytes, Request())), c.errors) << c.name;
  }
}

// Real KVTML files that a Debian package ships, where the machine has them: not ours to
// ship, and one of them holds sentences too long for the screen.
TEST(Kvtml, TheExamplesDebianShipsAreRead) {
  if (!vocabulary::ReadsKvtml()) GTEST_SKIP() << "this build reads no KVTML (KAVOR_KVTML is off)";
  // getenv returns null when the variable is not set, and the usual folder is then used. A machine
  // without that folder skips the test and does not fail it.
  const char* folder = std::getenv("KAVOR_KVTML_EXAMPLES");
  const std::filesystem::path examples = folder ? folder : "/usr/share/doc/kwordquiz/examples";
  if (!std::filesystem::is_directory(examples)) {
    GTEST_SKIP() << "no KVTML examples in " << examples
                 << " (set KAVOR_KVTML_EXAMPLES to a folder of them)";
  }
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(examples)) {
    // The comparison is exact, so a file ending in .KVTML is passed over here, although KindOfList
    // would accept it.
    if (entry.path().extension() != ".kvtml") continue;
    const auto reading = ReadWordList(test_files::FileText(entry.path()), Request());
    // Its sentences to fill in are longer than the screen's place for a word: refused so.
    if (entry.path().filename() == "fill_in_the_blank.kvtml") {
      // Without this the loop below would pass on an empty list, and a file that was wrongly
      // accepted would go unnoticed.
      ASSERT_FALSE(reading.errors.empty());
      for (const WordListError& error : reading.errors) {
        EXPECT_EQ(error.kind, WordListError::tooLong) << DescribeError(error);
      }
    } else {
      EXPECT_EQ(Described(reading), "") << entry.path();
      EXPECT_GE(reading.pairs.size(), 9u) << entry.path();
    }
    ++files;
  }
  // A folder that exists but has no .kvtml file fails the test; only a missing folder is a reason
  // to skip.
  EXPECT_GE(files, 1);
}

}  // namespace

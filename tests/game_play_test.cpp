/*
 * Plays games on a simulated console and judges them by the screen, the tone log and the machine's
 * clock. A test first gives a TestPlayer its script: an answer for each word, and where needed
 * keys for the pauses and the closing prompt. It then calls game::PlayGame, and after that returns
 * reads the player's snapshots of each word as asked and as judged. A word whose field ends with
 * Esc still counts in words(), so such games record one word more than they judge. The helpers
 * compare cells by character and colour, and tones by exact value and order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/virtual_machine.h"
#include "game/game.h"
#include "game/game_layout.h"
#include "tests/game_test_player.h"
#include "vocabulary/vocabulary.h"

namespace game_test {
namespace {

using namespace game::layout;

using ToneList = std::vector<std::pair<double, double>>;  // frequency, ticks

const ToneList RightTones = {{500, 2}, {800, 2}, {500, 2}, {800, 2}, {500, 2}};
const ToneList WrongTones = {{100, 10}};
const ToneList TimeOutTones = {{200, 2}, {150, 2}, {100, 2}, {70, 2}, {50, 2}};
const std::pair<double, double> BeepTone = {100, 2};

// Each verdict line is 79 cells wide, here 38 + 4 + 37, and for the time-out 35 + 10 + 34, so
// column 80 is not part of the comparison.
const std::string RightLine = std::string(38, ' ') + "GOED" + std::string(37, ' ');
const std::string WrongLine = std::string(38, ' ') + "FOUT" + std::string(37, ' ');
const std::string TimeOutLine = std::string(35, ' ') + "TIJD IS OM" + std::string(34, ' ');

// Every tone but the countdown's ticks, from `from` on.
ToneList TonesBesideTicks(const console::VirtualMachine& machine, std::size_t from = 0) {
  ToneList tones;
  const auto& log = machine.toneLog();
  for (std::size_t i = from; i < log.size(); ++i) {
    const console::Tone& t = log[i].tone;
    // A tick is known by its exact frequency and length together. The ticks are left out because
    // their number depends on how long an answer takes, while the verdict tones do not.
    if (t.frequency == 250 && t.ticks == 0.2) continue;
    tones.emplace_back(t.frequency, t.ticks);
  }
  return tones;
}

ToneList Repeated(const ToneList& pattern, int times) {
  ToneList tones;
  for (int i = 0; i < times; ++i) tones.insert(tones.end(), pattern.begin(), pattern.end());
  return tones;
}

// The values are kept as the text on the screen, so padding counts too: " 50" and "50 " are
// different statistics.
struct Statistics {
  std::string words, right, wrong, percentage;
  friend bool operator==(const Statistics&, const Statistics&) = default;
  // Lets a failed EXPECT_EQ print the four fields between bars, which makes stray spaces visible.
  friend std::ostream& operator<<(std::ostream& out, const Statistics& s) {
    return out << "[" << s.words << "|" << s.right << "|" << s.wrong << "|" << s.percentage << "]";
  }
};

Statistics StatisticsOn(const console::Screen& screen) {
  return {TextAt(screen, WordsRow, ValueColumn, 3), TextAt(screen, RightRow, ValueColumn, 3),
          TextAt(screen, WrongRow, ValueColumn, 3), TextAt(screen, PercentageRow, ValueColumn, 3)};
}

// Goes through the console's own number formatting, so a comparison tests the values; the literal
// texts in other tests pin the layout.
Statistics Expected(int words, int right, int wrong, int percentage) {
  return {console::formatNumber3(words), console::formatNumber3(right),
          console::formatNumber3(wrong), console::formatNumber3(percentage)};
}

// The leftmost `filled` cells dark green-shaded, the rest light red; column 80 untouched.
::testing::AssertionResult BarShows(const console::Screen& screen, int filled) {
  // With 40 filled, columns 1 to 40 must be green and those from 41 on light red. 0 expects no
  // green cell, and a count of BarCells no red one.
  for (int column = 1; column <= BarCells; ++column) {
    const Cell want = column <= filled ? Cell{FilledCell, Green} : Cell{ShadedCell, LightRed};
    if (screen.at(BarRow, column) != want) {
      return ::testing::AssertionFailure()
             << "bar cell " << column << " is " << Describe(screen.at(BarRow, column))
             << ", expected " << Describe(want) << " (" << filled << " filled)";
    }
  }
  if (screen.at(BarRow, 80) != Cell{' ', Grey}) {
    return ::testing::AssertionFailure() << "column 80 is " << Describe(screen.at(BarRow, 80));
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult LineIs(const console::Screen& screen, int row, int column,
                                  const std::string& text, std::uint8_t attr) {
  // A space in the wrong colour fails as well, so blank text can prove that an area was cleared.
  // The text must fit on the row, as the column simply counts on.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Cell want{static_cast<std::uint8_t>(text[i]), attr};
    const Cell got = screen.at(row, column + static_cast<int>(i));
    if (got != want) {
      return ::testing::AssertionFailure() << "row " << row << " column " << column + i << " is "
                                           << Describe(got) << ", expected " << Describe(want);
    }
  }
  return ::testing::AssertionSuccess();
}

// The left panel's text rows and the verdict row as ClearFeedback leaves them.
::testing::AssertionResult FeedbackBlank(const console::Screen& screen) {
  // The panel's text area is 35 cells from column 4, thus columns 4 to 38; the first row that is
  // not blank gives the failure message.
  for (int row : {GermanRow, AnswerRow, RightAnswerRow}) {
    if (auto blank = LineIs(screen, row, 4, std::string(35, ' '), Grey); !blank) return blank;
  }
  return LineIs(screen, VerdictRow, 1, std::string(79, ' '), Grey);
}

// Each test gets a fresh console, which outlives the player made inside the test body. Tests that
// loop over cases use plain TEST and make a console per case instead, so tones and clock do not
// carry over.
class GamePlayTest : public ::testing::Test {
 protected:
  console::VirtualConsole vc;
};

// Its places are written out: with the images of the test player, this is what the
// game's layout header is held to.
TEST_F(GamePlayTest, FirstWordIsAskedAndJudgedOnTheFrame) {
  TestPlayer player(vc, RightInSmallLetters);
  // Esc in the first pause ends the game before a second field opens, leaving exactly one recorded
  // word.
  player.duringPause = [](int) { return Esc; };

  game::PlayGame();

  ASSERT_EQ(player.words().size(), 1u);
  const PlayedWord& word = player.word(1);
  // The field shows the first and last letters with dots between, so a five-letter word becomes a
  // letter, three dots and a letter. The subtraction needs a word of at least two letters.
  const std::string answerTemplate =
      word.dutch.front() + std::string(word.dutch.size() - 2, '.') + word.dutch.back();
  const int germanColumn = CentredColumn(word.german.size());
  const int answerColumn = CentredColumn(word.dutch.size());

  // Built in layers, each drawn over the one before: the frame, the starting statistics, the
  // cleared feedback, then this word's own texts.
  ScreenImage asked = GameFrame();
  PutStartStatistics(asked);
  PutClearedFeedback(asked);
  asked.put(8, germanColumn, word.german, White);
  asked.put(13, answerColumn, answerTemplate, BlackOnGrey);
  EXPECT_TRUE(SameScreen(asked, word.asked));
  EXPECT_TRUE(word.asked.cursorVisible());
  EXPECT_EQ(word.asked.cursorColumn(), answerColumn);

  // Starts from the asked image, so whatever is not changed below must have stayed the same while
  // the word was judged.
  ScreenImage judged = asked;
  judged.put(13, answerColumn, word.dutch, BlackOnGrey);
  judged.put(18, answerColumn, word.dutch, White);
  judged.put(21, 1, RightLine, BlackOnGrey);
  judged.put(8, 66, "  1", WhiteOnBrown);
  judged.put(10, 66, "  1", WhiteOnBrown);
  judged.put(13, 66, "100", WhiteOnBrown);
  judged.fill(23, 1, 79, Green, FilledCell);
  EXPECT_TRUE(SameScreen(judged, word.judged));
  EXPECT_FALSE(word.judged.cursorVisible());
}

// The centring rule, pinned once; the other tests place the panel's words by it.
TEST(GamePlay, WordsOfThreeToFourteenLettersStartAtNineteenDownToFourteen) {
  // The start is 20 - (length - 1) / 2 in whole numbers: length 3 gives 19, 4 also gives 19, and
  // 14 gives 14. The table is indexed by length - 3.
  const int starts[] = {19, 19, 18, 18, 17, 17, 16, 16, 15, 15, 14, 14};
  for (std::size_t length = 3; length <= 14; ++length) {
    SCOPED_TRACE("length " + std::to_string(length));
    const int start = CentredColumn(length);
    EXPECT_EQ(start, starts[length - 3]);
    // Only odd lengths have a single middle letter: five letters start at 18, and 18 + 2 is 20.
    if (length % 2 == 1) {
      EXPECT_EQ(start + static_cast<int>(length) / 2, 20) << "the middle letter's column";
    }
  }
}

TEST_F(GamePlayTest, FiftyRightAnswersInSmallLetters) {
  TestPlayer player(vc, RightInSmallLetters);

  game::PlayGame();

  ASSERT_EQ(player.words().size(), 50u);
  for (int n = 1; n <= 50; ++n) {
    SCOPED_TRACE("word " + std::to_string(n));
    const PlayedWord& word = player.word(n);
    EXPECT_EQ(StatisticsOn(word.judged), Expected(n, n, 0, 100));
    EXPECT_TRUE(BarShows(word.judged, 79));
    EXPECT_TRUE(LineIs(word.judged, VerdictRow, 1, RightLine, BlackOnGrey));
    EXPECT_TRUE(
        LineIs(word.judged, RightAnswerRow, CentredColumn(word.dutch.size()), word.dutch, White));
  }
  // The log covers the whole game, so this also proves that no other tone sounded between the 50
  // times 5 expected ones.
  EXPECT_EQ(TonesBesideTicks(vc.machine), Repeated(RightTones, 50));
  EXPECT_TRUE(player.promptSeen());
}

TEST_F(GamePlayTest, FiftyWrongAnswersStillShowTheRightOnes) {
  TestPlayer player(vc, JustEnter);

  game::PlayGame();

  ASSERT_EQ(player.words().size(), 50u);
  for (int n = 1; n <= 50; ++n) {
    SCOPED_TRACE("word " + std::to_string(n));
    const PlayedWord& word = player.word(n);
    EXPECT_EQ(StatisticsOn(word.judged), Expected(n, 0, n, 0));
    EXPECT_TRUE(BarShows(word.judged, 0));
    EXPECT_TRUE(LineIs(word.judged, VerdictRow, 1, WrongLine, BlackOnGrey));
    EXPECT_TRUE(
        LineIs(word.judged, RightAnswerRow, CentredColumn(word.dutch.size()), word.dutch, White));
  }
  // One tone per wrong word, 50 in all; the closing prompt adds none in this game.
  EXPECT_EQ(TonesBesideTicks(vc.machine), Repeated(WrongTones, 50));
}

TEST(GamePlay, PercentageAndBarOverTheWordsAskedSoFar) {
  struct Case {
    int right;
    int of;
    const char* shown;
    int filled;
  };
  // Percentages round half up: 1 of 8 is 12.5 and shows 13. The filled cells match 79 * right / of
  // rounded up: 1 of 8 is 9.875 and gives 10, while 49 of 50 is 77.42 and gives 78, where rounding
  // to the nearest would give 77.
  const Case cases[] = {
      {1, 1, "100", 79},   {1, 2, " 50", 40},   {1, 8, " 13", 10}, {1, 50, "  2", 2},
      {49, 50, " 98", 78}, {50, 50, "100", 79}, {0, 50, "  0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.right) + " of " + std::to_string(c.of));
    console::VirtualConsole vc;
    // The first `right` words right, then wrong ones, until the one looked at.
    TestPlayer player(vc, [&](int n, const std::string& dutch) {
      // Ends the game one word after the one looked at, so that word has been judged and recorded.
      // With 50 words this never applies, as the game ends by itself.
      if (n > c.of) return Esc;
      return n <= c.right ? dutch + "\r" : std::string("\r");
    });

    game::PlayGame();

    // At least, because the word answered with Esc is recorded too: 1 of 1 records two words, 50
    // of 50 only fifty.
    ASSERT_GE(player.words().size(), static_cast<std::size_t>(c.of));
    const console::Screen& screen = player.word(c.of).judged;
    EXPECT_EQ(StatisticsOn(screen).percentage, c.shown);
    EXPECT_EQ(StatisticsOn(screen).right, console::formatNumber3(c.right));
    EXPECT_TRUE(BarShows(screen, c.filled));
  }
}

TEST_F(GamePlayTest, EachVerdictHasItsLineCountAndTones) {
  enum Kind { Right, Wrong, TimeOut };
  // Two time-outs in a row check that the seconds start afresh for the second one. The word after
  // the plan gets Esc.
  const std::vector<Kind> plan = {Right, Wrong, TimeOut, TimeOut, Right, Wrong};
  TestPlayer player(vc, [&](int n, const std::string& dutch) {
    if (n > static_cast<int>(plan.size())) return Esc;
    switch (plan[n - 1]) {
      case Right:
        return dutch + "\r";
      case Wrong:
        // Without its first letter the answer is shorter than the word, so it cannot be right
        // whatever the word is.
        return dutch.substr(1) + "\r";
      case TimeOut:
        return Lower(dutch);  // right, but never sent off
    }
    return std::string();
  });

  game::PlayGame();

  // The extra one is the word left with Esc, which the loop below does not look at.
  ASSERT_EQ(player.words().size(), plan.size() + 1);
  int right = 0, wrong = 0;
  ToneList tones;
  for (int n = 1; n <= static_cast<int>(plan.size()); ++n) {
    SCOPED_TRACE("word " + std::to_string(n));
    const console::Screen& screen = player.word(n).judged;
    // The conditional below picks one of the two counters and increments it; a time-out counts as
    // wrong.
    const Kind kind = plan[n - 1];
    (kind == Right ? right : wrong)++;
    const ToneList& pattern = kind == Right   ? RightTones
                              : kind == Wrong ? WrongTones
                                              : TimeOutTones;
    tones.insert(tones.end(), pattern.begin(), pattern.end());
    const std::string& line = kind == Right ? RightLine : kind == Wrong ? WrongLine : TimeOutLine;
    EXPECT_TRUE(LineIs(screen, VerdictRow, 1, line, BlackOnGrey));
    // Half-up rounding again, at most points of the plan on a fraction: 1 right of 3 is 33.3 and
    // shows 33. The 100.0 keeps the division from dropping that fraction early.
    EXPECT_EQ(StatisticsOn(screen),
              Expected(n, right, wrong, static_cast<int>(std::floor(100.0 * right / n + 0.5))));
    // Scripted answers take no noticeable clock time, so the panel still shows the full 45 unless
    // the time ran out.
    EXPECT_EQ(TextAt(screen, SecondsRow, ValueColumn, 3), kind == TimeOut ? "  0" : " 45");
    const std::string& dutch = player.word(n).dutch;
    EXPECT_TRUE(LineIs(screen, RightAnswerRow, CentredColumn(dutch.size()), dutch, White));
  }
  // Compared once over the whole game, which also shows that the word left with Esc made no
  // verdict tone.
  EXPECT_EQ(TonesBesideTicks(vc.machine), tones);
  EXPECT_FALSE(player.promptSeen());
}

TEST_F(GamePlayTest, EscInTheFieldEndsTheGameAtOnceUnjudged) {
  double escAt = 0;
  TestPlayer player(vc, [&](int n, const std::string& dutch) {
    if (n == 1) return dutch + "\r";
    // Taken when the player is asked for the keys, so the equality after the game means that
    // nothing waited once Esc was typed.
    escAt = vc.machine.clock();
    // A right answer stands in the field before Esc, so counting or judging it would show up in
    // the statistics, the verdict row or the tones.
    return Lower(dutch) + Esc;
  });

  game::PlayGame();

  ASSERT_EQ(player.words().size(), 2u);
  EXPECT_EQ(vc.machine.clock(), escAt);
  const console::Screen& screen = vc.screen();
  EXPECT_EQ(StatisticsOn(screen), Expected(1, 1, 0, 100));
  EXPECT_TRUE(LineIs(screen, RightAnswerRow, 4, std::string(35, ' '), Grey)) << "no right answer";
  EXPECT_TRUE(LineIs(screen, VerdictRow, 1, std::string(79, ' '), Grey)) << "no verdict";
  EXPECT_TRUE(LineIs(screen, PromptRow, 1, std::string(80, ' '), Grey)) << "no closing prompt";
  EXPECT_EQ(TonesBesideTicks(vc.machine), RightTones);
}

TEST_F(GamePlayTest, EscDuringThePauseEndsTheGameAfterTheNextGermanWord) {
  double pauseAt = 0;
  TestPlayer player(vc, [](int, const std::string& dutch) { return dutch + "\r"; });
  player.duringPause = [&](int) {
    pauseAt = vc.machine.clock();
    // The q behind Esc shows whether the game takes only the Esc from the keyboard or empties it.
    return Esc + "q";
  };

  game::PlayGame();

  ASSERT_EQ(player.words().size(), 1u) << "a second field opened";
  // Esc does not shorten the pause: the clock must still move on by more than 2.9 after the keys
  // were typed.
  EXPECT_GT(vc.machine.clock() - pauseAt, 2.9) << "the pause was cut short";
  const console::Screen& screen = vc.screen();
  // The player records a word when its field opens, which never happens here, so the second German
  // word is read from the screen and looked up in the vocabulary.
  const std::string german = PanelText(screen, GermanRow);
  EXPECT_NE(PairOf(german), 0) << "the German word: \"" << german << "\"";
  EXPECT_TRUE(LineIs(screen, GermanRow, CentredColumn(german.size()), german, White));
  EXPECT_TRUE(LineIs(screen, AnswerRow, 4, std::string(35, ' '), Grey)) << "the field was drawn";
  EXPECT_TRUE(LineIs(screen, VerdictRow, 1, std::string(79, ' '), Grey)) << "a verdict";
  // The countdown is already back at 45 although no field follows, so the reset comes before the
  // check for Esc.
  EXPECT_TRUE(LineIs(screen, SecondsRow, LabelColumn, "Tijd........:  45", WhiteOnBrown));
  EXPECT_EQ(StatisticsOn(screen), Expected(1, 1, 0, 100));
  EXPECT_EQ(TonesBesideTicks(vc.machine), RightTones);
  // Had the game cleared the keyboard on its way out, this key would be gone.
  EXPECT_EQ(console::readKey(), "q") << "the key behind Esc";
}

TEST_F(GamePlayTest, KeysTypedDuringThePauseNeverReachTheNextAnswer) {
  TestPlayer player(vc,
                    [](int n, const std::string& dutch) { return n == 3 ? Esc : dutch + "\r"; });
  player.duringPause = [&](int n) {
    // Del is pressed on the machine itself, ahead of the returned keys. If it leaked it could
    // change the template, and the zz with Enter would send off a wrong answer.
    if (n == 1) vc.machine.pressKey(console::extendedKey(console::scan::del));
    return std::string("zz\r");
  };

  game::PlayGame();

  ASSERT_EQ(player.words().size(), 3u);
  const PlayedWord& second = player.word(2);
  const std::string answerTemplate =
      second.dutch.front() + std::string(second.dutch.size() - 2, '.') + second.dutch.back();
  // The untouched template with the cursor on its first letter shows that none of the keys was
  // applied before the player's own answer arrived.
  EXPECT_TRUE(LineIs(second.asked, AnswerRow, CentredColumn(answerTemplate.size()), answerTemplate,
                     BlackOnGrey));
  EXPECT_EQ(second.asked.cursorColumn(), CentredColumn(answerTemplate.size()));
  EXPECT_TRUE(LineIs(second.judged, VerdictRow, 1, RightLine, BlackOnGrey));
}

TEST(GamePlay, ClosingPromptBeepsForEveryKeyButEsc) {
  struct Case {
    const char* name;
    std::string duringLastPause;
    std::vector<std::vector<std::string>> atPrompt;
    int beeps;
  };
  // Each inner list is what the player presses at one wait. In the second case a, F1, Enter and
  // the space beep, giving 4, and Esc ends it silently. In the third, x and Esc are already
  // waiting from the last pause: x beeps once and Esc closes the prompt without a further wait.
  const std::vector<Case> cases = {
      {"Esc at once", "", {{Esc}}, 0},
      {"other keys first",
       "",
       {{"a", console::extendedKey(console::scan::f1), "\r"}, {" "}, {Esc}},
       4},
      {"typed during the last pause", "x" + Esc, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console::VirtualConsole vc;
    TestPlayer player(vc, JustEnter);
    // Only the pause after word 50 gets keys; an Esc in an earlier one would end the game before
    // the prompt.
    player.duringPause = [&](int n) { return n == 50 ? c.duringLastPause : ""; };
    player.atPrompt = c.atPrompt;

    game::PlayGame();

    ASSERT_EQ(player.words().size(), 50u);
    // Parentheses make this a list of c.beeps copies, possibly none. They go behind all the
    // verdict tones because the prompt comes last.
    ToneList beeps(c.beeps, BeepTone);
    ToneList tones = Repeated(WrongTones, 50);
    tones.insert(tones.end(), beeps.begin(), beeps.end());
    EXPECT_EQ(TonesBesideTicks(vc.machine), tones);
    const console::Screen& screen = vc.screen();
    EXPECT_TRUE(PromptShown(screen));
    EXPECT_TRUE(LineIs(screen, PromptRow, 1, std::string(PromptColumn - 1, ' '), Grey));
    // The prompt takes 14 cells, so the blank rest begins at PromptColumn + 14 and holds 80 -
    // PromptColumn - 13 cells, up to and including column 80.
    EXPECT_TRUE(LineIs(screen, PromptRow, PromptColumn + 14,
                       std::string(80 - PromptColumn - 13, ' '), Grey));
    EXPECT_TRUE(FeedbackBlank(screen));
    EXPECT_EQ(StatisticsOn(screen), Expected(50, 0, 50, 0)) << "the statistics stay";
    EXPECT_TRUE(BarShows(screen, 0));
    // Each scripted list must have been used by exactly one wait. The case without lists is left
    // out, since its keys come from the pause.
    if (!c.atPrompt.empty()) {
      EXPECT_EQ(player.promptWaits(), c.atPrompt.size());
    }
  }
}

TEST_F(GamePlayTest, EveryGameIsSeededFromTheClock) {
  vocabulary::LoadVocabulary();
  // Seeds from the same clock reading the game will use, which works because the simulated clock
  // does not move between here and the start of the game.
  console::randomize(console::secondsSinceMidnight());
  // A draw from 0 up to but not including 1 becomes an index from 1 to WordCount, as the word
  // table is read from 1: a draw of 0 gives 1.
  const int expected = 1 + static_cast<int>(std::floor(vocabulary::WordCount * console::random()));
  // Puts the generator in another state, so the game can only reach the expected word by seeding
  // again itself.
  console::randomize(1);
  TestPlayer player(vc, [](int, const std::string&) { return Esc; });

  game::PlayGame();

  ASSERT_EQ(player.words().size(), 1u);
  // Holds only while choosing the first word is the first draw after seeding; an extra draw before
  // it would change the word.
  EXPECT_EQ(player.word(1).german, vocabulary::GermanWords[expected]);
}

}  // namespace
}  // namespace game_test

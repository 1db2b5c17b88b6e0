#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "game/answer_rules.h"
#include "game/game.h"
#include "game/game_layout.h"
#include "kit/beep.h"
#include "kit/screen_lines.h"

namespace game {

// Set to AnswerSeconds for each word; a value of zero or less once the answer field has closed
// means the time ran out.
std::int16_t SecondsLeft = 0;
// Starts as the template of the right answer, whose size also fixes the width of the answer field
// and its centred column.
std::string AnswerText;

namespace {

std::int16_t barColumn = 0;
std::string promptKey;

using kit::ScreenLine;

using namespace layout;

// Bright white on brown; the numbers follow at ValueColumn.
constexpr ScreenLine WordsLabel{WordsRow, LabelColumn, "Woorden.....: "};
constexpr ScreenLine RightLabel{RightRow, LabelColumn, "Goed........: "};
constexpr ScreenLine WrongLabel{WrongRow, LabelColumn, "Fout........: "};
constexpr ScreenLine PercentageLabel{PercentageRow, LabelColumn, "Perc........:   -"};
constexpr ScreenLine TimeLabel{SecondsRow, LabelColumn, "Tijd........: "};

// Black on light grey, row 21.
constexpr ScreenLine RightVerdict{
    VerdictRow, 1,
    "                                      GOED                                     "};
constexpr ScreenLine WrongVerdict{
    VerdictRow, 1,
    "                                      FOUT                                     "};
constexpr ScreenLine TimeOutVerdict{
    VerdictRow, 1,
    "                                   TIJD IS OM                                  "};

// Blinking bright white on black.
constexpr ScreenLine ClosingPrompt{PromptRow, PromptColumn, "Druk op ESCAPE"};

// Light grey on black over the German word, the answer, the right answer and the verdict.
constexpr std::array<ScreenLine, 4> FeedbackBlanks{{
    {GermanRow, FeedbackFirstColumn, "                                   "},
    {AnswerRow, FeedbackFirstColumn, "                                   "},
    {RightAnswerRow, FeedbackFirstColumn, "                                   "},
    {VerdictRow, 1,
     "                                                                               "},
}};
// Both columns belong to the panel, hence the + 1. A change to the layout without a matching blank
// stops the build here instead of leaving old letters on the screen.
static_assert(FeedbackBlanks[0].text.size() == FeedbackLastColumn - FeedbackFirstColumn + 1);

struct Tone {
  double frequency;
  double ticks;
};
constexpr std::array<Tone, 5> RightTones{{{500, 2}, {800, 2}, {500, 2}, {800, 2}, {500, 2}}};
constexpr std::array<Tone, 1> WrongTones{{{100, 10}}};
constexpr std::array<Tone, 5> TimeOutTones{{{200, 2}, {150, 2}, {100, 2}, {70, 2}, {50, 2}}};

// What the learner sees and hears of a judgement.
struct Verdict {
  // A reference and a span, so both must point at objects that outlive the verdict; the constants
  // below refer to constants of this namespace.
  const ScreenLine& line;
  std::span<const Tone> tones;
};
constexpr Verdict Right{RightVerdict, RightTones};
constexpr Verdict Wrong{WrongVerdict, WrongTones};
constexpr Verdict TimeOut{TimeOutVerdict, TimeOutTones};

constexpr std::string_view Esc = "\x1B";

void Write(const ScreenLine& line) {
  kit::DrawLines({&line, 1});
}

// Leaves the colour alone, so the caller sets it first.
void WriteValue(int row, double value) {
  console::locate(row, ValueColumn, false);
  console::printNumber3(value);
}

// Bright white on black, centred in the left panel.
void WriteCentred(int row, const std::string& text) {
  console::setColor(15, 0);
  console::locate(row, CentredColumn(text.size()), false);
  console::print(text);
}

// The percentage gets no zero: its label carries a dash in the value's place, which stands until
// the first judged word.
void WriteStatisticsLabels() {
  console::setColor(15, 6);
  Write(WordsLabel);
  WriteValue(WordsLabel.row, 0);
  Write(RightLabel);
  WriteValue(RightLabel.row, 0);
  Write(WrongLabel);
  WriteValue(WrongLabel.row, 0);
  Write(PercentageLabel);
}

// Without a time limit the number's place shows that there is none.
constexpr std::string_view NoLimitValue = "  -";

void WriteTimeLabel() {
  console::setColor(15, 6);
  Write(TimeLabel);
  if (SecondsLeft == NoTimeLimit) {
    console::locate(TimeLabel.row, ValueColumn, false);
    console::print(std::string(NoLimitValue));
  } else {
    WriteValue(TimeLabel.row, SecondsLeft);
  }
}

// Keys typed before the word was up are not meant for it; only Esc counts, and the keys
// behind it stay waiting.
bool EscTypedAhead() {
  while (console::keyWaiting()) {
    if (console::readKey() == Esc) return true;
  }
  return false;
}

// The line is drawn before the tones are started, so the verdict is on screen when they sound.
void Show(const Verdict& verdict) {
  console::setColor(0, 7);
  Write(verdict.line);
  for (const Tone& tone : verdict.tones) console::sound(tone.frequency, tone.ticks);
}

void WriteStatistics(int wordNumber, int rightCount, int wrongCount, double percentage) {
  console::setColor(15, 6);
  WriteValue(WordsLabel.row, wordNumber);
  WriteValue(RightLabel.row, rightCount);
  WriteValue(WrongLabel.row, wrongCount);
  WriteValue(PercentageLabel.row, percentage);
}

}  // namespace

void ClearFeedback() {
  console::setColor(7, 0);
  kit::DrawLines(FeedbackBlanks);
}

void PlayGame() {
  const GameWords words = BuiltInWords(vocabulary::Direction::forward);
  UniformChooser chooser;
  PlayGame(words, chooser);
}

bool PlayGame(const GameWords& words, WordChooser& chooser) {
  std::size_t wordIndex = 0;
  std::int16_t wordNumber = 0;
  std::int16_t rightCount = 0;
  std::int16_t wrongCount = 0;
  std::int16_t fieldExitKey = 0;

  console::randomize(console::secondsSinceMidnight());
  chooser.startGame(words);
  DrawGameScreen();
  rightCount = 0;
  wrongCount = 0;
  WriteStatisticsLabels();

  for (wordNumber = 1; wordNumber <= WordsPerGame; ++wordNumber) {
    ClearFeedback();
    const std::optional<std::size_t> next = chooser.nextWord();
    if (!next) break;
    wordIndex = *next;
    const vocabulary::WordPair& pair = words.pairs[wordIndex];
    WriteCentred(GermanRow, pair.shown);
    AnswerText = AnswerTemplate(pair.answer, words.foldAccents);
    SecondsLeft =
        words.answerSeconds > 0 ? static_cast<std::int16_t>(words.answerSeconds) : NoTimeLimit;
    WriteTimeLabel();
    const double shownAt = console::secondsSinceMidnight();

    if (EscTypedAhead()) {
      fieldExitKey = 27;
      break;
    }
    const int length = AnswerFieldLength(pair.answer, words.foldAccents);
    AnswerField(AnswerText, AnswerRow, CentredColumn(AnswerText.size()), length, fieldExitKey,
                words.foldAccents);
    if (fieldExitKey == 27) break;
    const auto milliseconds =
        std::llround(1000 * std::max(0.0, console::secondsSinceMidnight() - shownAt));

    const std::string rightAnswer = Capitals(pair.answer, words.foldAccents);
    WriteCentred(RightAnswerRow, rightAnswer);
    // The first rule that applies wins. The chooser hears it before the learner sees it,
    // so that what the learner saw judged is kept.
    const Judgement judgement = SecondsLeft <= 0 ? Judgement::timeOut
                                : Matches(AnswerText, pair.answer, words.foldAccents)
                                    ? Judgement::right
                                    : Judgement::wrong;
    chooser.judged(wordIndex, judgement, milliseconds);
    if (judgement == Judgement::timeOut) {
      ++wrongCount;
      Show(TimeOut);
    } else if (judgement == Judgement::right) {
      ++rightCount;
      Show(Right);
    } else {
      ++wrongCount;
      Show(Wrong);
    }

    const auto hundredTimesRight = static_cast<std::int16_t>(100 * rightCount);
    const double percentage = static_cast<double>(hundredTimesRight) / wordNumber;
    WriteStatistics(wordNumber, rightCount, wrongCount, percentage);

    // Where the two sides meet they are both exact in doubles (the thresholds are multiples
    // of 0.25, and a quotient equal to one is computed exactly), so a boundary cell fills.
    for (barColumn = 1; barColumn <= BarCells; ++barColumn) {
      console::locate(BarRow, barColumn, false);
      if (percentage >= barColumn * 100.0 / 80.0 - 0.5) {
        console::setColor(10, 0);
        console::print("\xB2");
      } else {
        console::setColor(12, 0);
        console::print("\xB0");
      }
    }

    console::delaySeconds(PauseSeconds);
  }

  if (fieldExitKey == 27) return false;

  ClearFeedback();
  console::setColor(31, 0);
  Write(ClosingPrompt);
  for (;;) {
    promptKey = console::readKey();
    if (promptKey == Esc) return true;
    if (!promptKey.empty()) kit::Beep();
  }
}

}  // namespace game

// Many whole games on the virtual machine, with random keys at random times. Whatever
// arrives, the answer field keeps its length and its cursor, the statistics add up after
// every word, the closing prompt comes only after the fiftieth word, and nothing grows
// from game to game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/virtual_machine.h"
#include "game/game.h"
#include "game/game_layout.h"
#include "tests/game_test_player.h"
#include "vocabulary/vocabulary.h"

namespace game_test {
namespace {

using console::extendedKey;
namespace scan = console::scan;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSanitizer = true;
#else
constexpr bool AddressSanitizer = false;
#endif
#else
constexpr bool AddressSanitizer = false;
#endif

// The sanitizer build is unoptimised and many times slower, so it plays fewer games; its
// allocator also holds freed memory back, so resident memory says nothing there.
#ifdef NDEBUG
constexpr int Games = 1000;
#else
constexpr int Games = 200;
#endif
constexpr bool MeasureMemory = !AddressSanitizer;
constexpr int GamesBeforeBaseline = 100;

constexpr unsigned Seed = 20240437;
// The words answered right on purpose, the rest left to the random keys.
constexpr double AnsweredShare = 0.3;

using namespace game::layout;
// A field second per tone, from 44 down to 0, then the verdict's at most five.
constexpr std::size_t TonesPerWord = game::AnswerSeconds + 5;

// A broken rule: ends the game at once, with what was seen.
class SoakFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The message is built only when the rule is broken: the checks run millions of times.
#define SOAK_REQUIRE(holds, message)        \
  do {                                      \
    if (!(holds)) throw SoakFault(message); \
  } while (false)

// The three-column number at column 66 of `row`, or nothing when something else is there.
std::optional<int> NumberAt(const console::Screen& screen, int row) {
  const std::string text = TextAt(screen, row, ValueColumn, 3);
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  int value = 0;
  for (char c : text.substr(first)) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

struct Statistics {
  int words, right, wrong;
};

Statistics StatisticsOn(const console::Screen& screen) {
  const std::optional<int> words = NumberAt(screen, WordsRow);
  const std::optional<int> right = NumberAt(screen, RightRow);
  const std::optional<int> wrong = NumberAt(screen, WrongRow);
  SOAK_REQUIRE(words && right && wrong, "the statistics show no numbers: \"" +
                                            TextAt(screen, WordsRow, ValueColumn, 3) + "\" \"" +
                                            TextAt(screen, RightRow, ValueColumn, 3) + "\" \"" +
                                            TextAt(screen, WrongRow, ValueColumn, 3) + "\"");
  const Statistics shown{*words, *right, *wrong};
  SOAK_REQUIRE(shown.right + shown.wrong == shown.words && shown.words <= game::WordsPerGame,
               "Goed " + std::to_string(shown.right) + " + Fout " + std::to_string(shown.wrong) +
                   " against Woorden " + std::to_string(shown.words));
  const std::string percentage = TextAt(screen, PercentageRow, ValueColumn, 3);
  const std::string expected =
      shown.words == 0 ? "  -" : console::formatNumber3(100.0 * shown.right / shown.words);
  SOAK_REQUIRE(percentage == expected, "Perc shows \"" + percentage + "\" for " +
                                           std::to_string(shown.right) + " of " +
                                           std::to_string(shown.words));
  return shown;
}

std::string VerdictOn(const console::Screen& screen) {
  return screen.textAt(VerdictRow, 1, 79);
}

// Keys with the odds of meeting them; Esc is kept rare so that most games reach the end.
class RandomKeys {
 public:
  explicit RandomKeys(std::mt19937& random) : random_(random) {}

  std::string Next() {
    if (Chance(1.0 / 4000)) return Esc;
    switch (kinds_(random_)) {
      case 0:
        return std::string(1, static_cast<char>('a' + Below(26)));
      case 1:
        return std::string(1, static_cast<char>('A' + Below(26)));
      case 2:
        return std::string(1, static_cast<char>('0' + Below(10)));
      case 3:
        return " ";
      case 4:
        return std::string(1, static_cast<char>(0x80 + Below(128)));  // umlauts and the like
      case 5:
        return "\r";
      case 6:
        return "\b";
      case 7:
        return "\x19";  // Ctrl+Y
      case 8:
        return "\t";
      case 9:
        return extendedKey(static_cast<unsigned char>(scan::f1 + Below(10)));
      default: {
        static constexpr unsigned char editing[] = {
            scan::del,      scan::insert,   scan::home,     scan::end,    scan::left,
            scan::right,    scan::up,       scan::down,     scan::pageUp, scan::pageDown,
            scan::shiftTab, scan::ctrlLeft, scan::ctrlRight};
        return extendedKey(editing[Below(sizeof editing)]);
      }
    }
  }

  // Seconds until the next key: often at once, mostly within a second, now and then long
  // enough for the answer time to run out.
  double Gap() {
    if (Chance(0.2)) return 0;
    if (Chance(0.04)) return std::uniform_real_distribution<double>(5, 60)(random_);
    return std::exponential_distribution<double>(2.0)(random_);
  }

  bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

 private:
  std::mt19937& random_;
  // Lower, upper, digit, space, high byte, Enter, Backspace, Ctrl+Y, Tab, F-key, editing.
  std::discrete_distribution<int> kinds_{32, 8, 5, 2, 2, 7, 6, 2, 2, 2, 32};
};

// Plays one game through the wait hook and checks the screen at every wait.
class SoakPlayer {
 public:
  SoakPlayer(console::VirtualConsole& vc, std::mt19937& random)
      : vc_(vc), random_(random), keys_(random), answerNext_(keys_.Chance(AnsweredShare)) {
    vc.machine.onWait([this] { OnWait(); });
  }

  // After PlayGame has returned.
  void CheckEnd() {
    const console::Screen& screen = vc_.screen();
    const Statistics shown = StatisticsOn(screen);
    if (wordClosed_) CheckCounted(shown);
    if (PromptShown(screen)) {
      SOAK_REQUIRE(
          shown.words == game::WordsPerGame && closed_ == game::WordsPerGame,
          "the game ended at the closing prompt after " + std::to_string(shown.words) + " words");
    } else {
      SOAK_REQUIRE(escSent_,
                   "the game ended without Esc, after " + std::to_string(shown.words) + " words");
      SOAK_REQUIRE(shown.words == closed_ && shown.words < game::WordsPerGame,
                   "an early end shows " + std::to_string(shown.words) + " words after " +
                       std::to_string(closed_) + " answered");
    }
    // The word left by Esc had its field's tones too; at the prompt every refused key beeps:
    // at most three planned and six still on their way.
    SOAK_REQUIRE(vc_.machine.toneLog().size() <= TonesPerWord * (closed_ + 1) + 9,
                 std::to_string(vc_.machine.toneLog().size()) + " tones for " +
                     std::to_string(closed_) + " words");
  }

  int Words() const { return closed_; }
  // How often each verdict was given, in the order GOED, FOUT, TIJD IS OM.
  const std::array<int, 3>& Verdicts() const { return verdicts_; }

 private:
  void OnWait() {
    const console::Screen& screen = vc_.screen();
    // Keys are scheduled only when none are on their way, so none pending means that the
    // Esc has reached the program: the game may then wait no more for an answer or at the
    // prompt (the pause may still run out).
    if (escSent_ && vc_.machine.keysPending() == 0) escDelivered_ = true;
    const bool waitingForKey =
        (screen.cursorVisible() && screen.cursorRow() == AnswerRow) || PromptShown(screen);
    SOAK_REQUIRE(
        !(escDelivered_ && waitingForKey),
        "the game waits for a key after Esc, " + std::to_string(closed_) + " words answered");
    // The checks depend only on the screen, the answer and the seconds left; when none of
    // them changed since the last wait, they would find what they found then.
    if (screen.version() != seenVersion_ || game::AnswerText != seenAnswer_ ||
        game::SecondsLeft != seenSeconds_) {
      Check(screen);
      seenVersion_ = screen.version();
      seenAnswer_ = game::AnswerText;
      seenSeconds_ = game::SecondsLeft;
    }
    const bool quietForAnswer = answering_ || (answerNext_ && !inField_);
    if (!promptSeen_ && !quietForAnswer && vc_.machine.keysPending() == 0) ScheduleRandomKeys();
  }

  void Check(const console::Screen& screen) {
    const Statistics shown = StatisticsOn(screen);
    const bool fieldOpen = screen.cursorVisible() && screen.cursorRow() == AnswerRow;
    if (fieldOpen && !inField_) OpenField(screen, shown);
    if (!fieldOpen && inField_) CloseField(screen, shown);
    if (inField_) CheckField(screen);
    if (PromptShown(screen)) {
      SOAK_REQUIRE(!inField_ && closed_ == game::WordsPerGame && shown.words == game::WordsPerGame,
                   "the closing prompt after " + std::to_string(closed_) + " words");
      if (wordClosed_) CheckCounted(shown);
      if (!promptSeen_) PlanPrompt();
      promptSeen_ = true;
    }
  }

  void OpenField(const console::Screen& screen, const Statistics& shown) {
    inField_ = true;
    ++opened_;
    if (wordClosed_) CheckCounted(shown);
    SOAK_REQUIRE(shown.words == opened_ - 1, "word " + std::to_string(opened_) + " opens with " +
                                                 std::to_string(shown.words) + " counted");
    SOAK_REQUIRE(opened_ <= game::WordsPerGame, "a field for word " + std::to_string(opened_));
    before_ = shown;

    const std::string german = PanelText(screen, GermanRow);
    const int pair = PairOf(german);
    SOAK_REQUIRE(pair != 0, "no German word on its row: \"" + german + "\"");
    const std::string& dutch = vocabulary::DutchWords[pair];
    length_ = static_cast<int>(dutch.size());
    start_ = CentredColumn(dutch.size());

    // Now and then the right answer, typed over the template, with nothing else in flight.
    answering_ = answerNext_ && vc_.machine.keysPending() == 0;
    answerNext_ = false;
    if (answering_) {
      double at = vc_.machine.clock();
      for (char c : dutch) {
        at += std::uniform_real_distribution<double>(0, 0.4)(random_);
        const std::string typed(1, c);
        vc_.machine.type(keys_.Chance(0.5) ? typed : Lower(typed), at);
      }
      vc_.machine.type("\r", at + 0.1);
    }
  }

  void CloseField(const console::Screen& screen, const Statistics& shown) {
    inField_ = false;
    ++closed_;
    verdict_ = VerdictOn(screen);
    SOAK_REQUIRE(verdict_ == "GOED" || verdict_ == "FOUT" || verdict_ == "TIJD IS OM",
                 "word " + std::to_string(closed_) + " ends with the verdict \"" + verdict_ + "\"");
    ++verdicts_[verdict_ == "GOED" ? 0 : verdict_ == "FOUT" ? 1 : 2];
    SOAK_REQUIRE(!answering_ || verdict_ == "GOED",
                 "the right answer to word " + std::to_string(closed_) + " was judged " + verdict_);
    SOAK_REQUIRE(shown.words == closed_ - 1 || shown.words == closed_,
                 "word " + std::to_string(closed_) + " answered, " + std::to_string(shown.words) +
                     " counted");
    answering_ = false;
    answerNext_ = keys_.Chance(AnsweredShare);
    wordClosed_ = true;
  }

  // The word closed last is counted once, as its verdict says.
  void CheckCounted(const Statistics& shown) {
    wordClosed_ = false;
    const bool right = verdict_ == "GOED";
    SOAK_REQUIRE(
        shown.words == before_.words + 1 && shown.right == before_.right + (right ? 1 : 0) &&
            shown.wrong == before_.wrong + (right ? 0 : 1),
        "after " + verdict_ + " for word " + std::to_string(closed_) + " the counts went from " +
            std::to_string(before_.right) + "/" + std::to_string(before_.wrong) + " to " +
            std::to_string(shown.right) + "/" + std::to_string(shown.wrong));
  }

  std::string Where() const {
    return "word " + std::to_string(opened_) + ", field at column " + std::to_string(start_) +
           " of length " + std::to_string(length_);
  }

  void CheckField(const console::Screen& screen) {
    SOAK_REQUIRE(
        static_cast<int>(game::AnswerText.size()) == length_,
        Where() + ": the answer has " + std::to_string(game::AnswerText.size()) + " characters");
    for (int i = 0; i < length_; ++i) {
      const console::Cell& cell = screen.at(AnswerRow, start_ + i);
      SOAK_REQUIRE(
          cell.attr == BlackOnGrey && cell.ch == static_cast<std::uint8_t>(game::AnswerText[i]),
          Where() + ": cell " + std::to_string(i + 1) + " shows " + Describe(cell) +
              " for the answer \"" + game::AnswerText + "\"");
    }
    for (int column : {start_ - 1, start_ + length_}) {
      SOAK_REQUIRE(screen.at(AnswerRow, column).attr != BlackOnGrey,
                   Where() + ": column " + std::to_string(column) + " is in the field's colours");
    }
    const int cursor = screen.cursorColumn();
    SOAK_REQUIRE(cursor >= start_ && cursor < start_ + length_,
                 Where() + ": the cursor at column " + std::to_string(cursor));
    const std::optional<int> time = NumberAt(screen, SecondsRow);
    SOAK_REQUIRE(time && *time == game::SecondsLeft && *time >= 1 && *time <= game::AnswerSeconds,
                 Where() + ": Tijd shows \"" + TextAt(screen, SecondsRow, ValueColumn, 3) +
                     "\" with seconds left " + std::to_string(game::SecondsLeft));
  }

  void ScheduleRandomKeys() {
    const double at = vc_.machine.clock() + keys_.Gap();
    const int count = keys_.Chance(0.15) ? 2 + keys_.Below(5) : 1;
    for (int i = 0; i < count; ++i) {
      std::string key = keys_.Next();
      if (key == Esc) escSent_ = true;
      vc_.machine.pressKey(std::move(key), at);
    }
  }

  // A few refused keys at the prompt, then Esc.
  void PlanPrompt() {
    double at = vc_.machine.clock();
    for (int refused = keys_.Below(4); refused > 0; --refused) {
      std::string key = keys_.Next();
      vc_.machine.pressKey(key == Esc ? "x" : std::move(key), at += keys_.Gap());
    }
    vc_.machine.pressKey(Esc, at + keys_.Gap());
  }

  console::VirtualConsole& vc_;
  std::mt19937& random_;
  RandomKeys keys_;
  bool answerNext_;
  bool inField_ = false, answering_ = false, wordClosed_ = false;
  bool escSent_ = false, escDelivered_ = false, promptSeen_ = false;
  int opened_ = 0, closed_ = 0;
  int start_ = 0, length_ = 0;
  Statistics before_{};
  std::string verdict_;
  std::array<int, 3> verdicts_{};
  std::uint64_t seenVersion_ = ~std::uint64_t{0};
  std::string seenAnswer_;
  std::int16_t seenSeconds_ = -1;
};

std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

TEST(GameSoak, RandomKeysAtRandomTimesKeepEveryGameConsistent) {
  vocabulary::LoadVocabulary();
  std::mt19937 random(Seed);
  int ranToTheEnd = 0;
  std::array<int, 3> verdicts{};
  std::size_t baseline = 0;

  for (int game = 1; game <= Games; ++game) {
    // Any time of day; now and then just before midnight, so that games run past it.
    const double start = std::bernoulli_distribution(0.1)(random)
                             ? 86400 - std::uniform_real_distribution<double>(0, 600)(random)
                             : std::uniform_real_distribution<double>(0, 86400)(random);
    console::VirtualConsole vc(start);
    vc.machine.setTimeLimit(start + 3 * 3600.0);
    SoakPlayer player(vc, random);
    try {
      game::PlayGame();
      player.CheckEnd();
    } catch (const SoakFault& fault) {
      FAIL() << "game " << game << " (seed " << Seed << ", started at " << start << " s, clock "
             << vc.machine.clock() << " s): " << fault.what();
    } catch (const console::VirtualTimeLimit&) {
      FAIL() << "game " << game << " (seed " << Seed << ", started at " << start
             << " s) did not end within three hours after " << player.Words() << " words";
    }
    ranToTheEnd += PromptShown(vc.screen()) ? 1 : 0;
    for (int i = 0; i < 3; ++i) verdicts[i] += player.Verdicts()[i];
    if (game == GamesBeforeBaseline) baseline = ResidentBytes();
  }

  // The keys must have led everywhere: most games to the end but not all, every verdict.
  EXPECT_GT(ranToTheEnd, Games / 2);
  EXPECT_LT(ranToTheEnd, Games);
  for (int count : verdicts) EXPECT_GT(count, Games);
  if (MeasureMemory && Games > GamesBeforeBaseline) {
    const std::size_t end = ResidentBytes();
    EXPECT_LT(end, baseline + 16 * 1024 * 1024)
        << "resident memory grew from " << baseline << " to " << end << " bytes";
  }
}

}  // namespace
}  // namespace game_test

// The chooser of --learn: each game is a day's work of the list in one direction, on the
// progress as it stands when the game begins, and every judged answer is kept at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/word_chooser.h"
#include "learning/progress.h"
#include "learning/progress_store.h"

namespace learning {

// New pairs a day, for a list in one direction, unless the learner asks for another number.
inline constexpr int NewPairsPerDay = 20;

// `progress[i]` is pair i's record, null when never asked.
using ListProgress = std::vector<const PairProgress*>;

// What today asks of a list in one direction.
struct DayWork {
  int due = 0;          // pairs due today
  int newLeft = 0;      // pairs never asked that today's limit still lets in
  int dueTomorrow = 0;  // pairs not due today that come due tomorrow
  bool operator==(const DayWork&) const = default;
};

// The new pairs that `newPerDay` lets in on `today`: those whose first answer was today
// count against it, over all games of the day.
int NewPairsLeft(const ListProgress& progress, Day today, int newPerDay);
DayWork CountDayWork(const ListProgress& progress, Day today, int newPerDay);
// How many pairs come due on each of the `days` days after today (not due before).
std::vector<int> DueForecast(const ListProgress& progress, Day today, int days);

// The pairs of a game as first asked, at most `count`, as indexes into `progress`; each at
// most once. A pure function of its arguments; `random` gives 0 <= r < 1.
// - First the due pairs, the most at risk of being forgotten first (lowest
//   Retrievability; equals in random order);
// - then pairs never asked, in random order, as many as NewPairsLeft;
// - then, to practise ahead, the pairs not yet due, the nearest to being due first.
// Pairs never asked beyond today's limit are not asked.
std::vector<std::size_t> ChooseWords(const ListProgress& progress, Day today, int count,
                                     int newPerDay, const std::function<double()>& random);

// The words of one game in the order asked: `plan` (ChooseWords) in its order, and each pair
// missed in the game back in it 5 to 10 words later (sooner where fewer words are left, the
// earliest due first) until it is answered right once. Ends after `words` words, or when
// neither the plan nor a miss has anything left. Pure, on its random source.
class GameOrder {
 public:
  static constexpr int FewestWordsBetween = 5;
  static constexpr int MostWordsBetween = 10;

  GameOrder() = default;
  GameOrder(std::vector<std::size_t> plan, int words, std::function<double()> random);

  std::optional<std::size_t> next();
  // The answer to the pair last given.
  void judged(std::size_t pair, Judgement judgement);

 private:
  struct Again {
    std::size_t pair;
    int word;  // the word number it is due back at
  };

  std::vector<std::size_t> plan_;
  std::size_t planned_ = 0;
  int words_ = 0;
  int given_ = 0;
  std::optional<std::size_t> last_;
  std::vector<Again> again_;  // in the order missed
  std::function<double()> random_;
};

class LearningChooser : public game::WordChooser {
 public:
  LearningChooser(ProgressStore& store, Direction direction, std::string list,
                  int newPerDay = NewPairsPerDay)
      : store_(store), direction_(direction), list_(std::move(list)), newPerDay_(newPerDay) {}

  void startGame(const game::GameWords& words) override;
  std::optional<std::size_t> nextWord() override;
  void judged(std::size_t pair, Judgement judgement, long long milliseconds) override;

  // The day's work of `words` on the progress as last read, with this run's answers.
  DayWork dayWork(const game::GameWords& words) const;
  // The pairs missed in the last game, in the order first missed, each once.
  const std::vector<std::size_t>& missed() const { return missed_; }

 private:
  // The records of `words`' pairs, found once and kept while the progress is not read
  // anew: on a long list finding them is most of a game start's work.
  const ListProgress& records(const game::GameWords& words) const;

  ProgressStore& store_;
  Direction direction_;
  std::string list_;
  int newPerDay_;
  const game::GameWords* words_ = nullptr;
  int game_ = 0;
  GameOrder order_;
  std::vector<std::size_t> missed_;
  mutable ListProgress records_;
  mutable const WordPair* recordsOf_ = nullptr;  // the list's pairs they are of
  mutable std::uint64_t recordsGeneration_ = 0;
};

}  // namespace learning

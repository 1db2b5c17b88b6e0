// The chooser of --learn: the words of each game by the schedule, on the progress as it
// stands when the game begins, and every judged answer kept at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/word_chooser.h"
#include "learning/progress.h"
#include "learning/progress_store.h"

namespace learning {

// The pairs of a game in the order asked, `count` of them, as indexes into `progress`
// (`progress[i]` is pair i's record, null when never asked). A pure function of its
// arguments; `random` gives 0 <= r < 1.
// - The pairs in box 1 (missed last time, the latest first) take every word but count/5,
//   which go to new pairs while there are any; then come the other due pairs (lowest box,
//   longest ago first), more new pairs, and the pairs not yet due (the soonest first).
//   The chosen ones are asked in random order.
// - No pair comes twice until every pair of the list has come once.
std::vector<std::size_t> ChooseWords(const std::vector<const PairProgress*>& progress, Day today,
                                     int count, const std::function<double()>& random);

class LearningChooser : public game::WordChooser {
 public:
  LearningChooser(ProgressStore& store, Direction direction, std::string list)
      : store_(store), direction_(direction), list_(std::move(list)) {}

  void startGame(const game::GameWords& words) override;
  std::size_t nextWord() override;
  void judged(std::size_t pair, Judgement judgement) override;

 private:
  ProgressStore& store_;
  Direction direction_;
  std::string list_;
  const game::GameWords* words_ = nullptr;
  std::int64_t game_ = 0;
  std::vector<std::size_t> plan_;
  std::size_t next_ = 0;
};

}  // namespace learning

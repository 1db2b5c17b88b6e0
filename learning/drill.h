// What a run drills, as the learner asked for it: the plain game, or a list of words and
// what chooses among them (the uniform draw, or, where the learner asked to learn, the
// schedule over the progress a storage keeps). Both programs set one up before the screen
// is taken over.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/storage.h"
#include "game/word_chooser.h"
#include "learning/learning_chooser.h"
#include "learning/progress_store.h"

namespace learning {

class Drill {
 public:
  Drill() = default;
  // The learning chooser refers to the store beside it.
  Drill(const Drill&) = delete;
  Drill& operator=(const Drill&) = delete;

  // Nothing asked for: the plain game, which reads and writes nothing.
  bool plain() const { return !words_; }
  // From now on the run drills `words`, each pair equally likely (the built-in list).
  void drill(game::GameWords words) { words_ = std::move(words); }
  // The same for a learner's own list, drawn in rounds: no pair twice before every pair
  // has come once.
  void drillOwnList(game::GameWords words);
  // The words drilled. Pre: not plain().
  const game::GameWords& words() const { return *words_; }
  // The seconds to answer a word, 0 for no limit. Pre: not plain().
  void setAnswerSeconds(int seconds) { words_->answerSeconds = seconds; }

  // From now on the words are chosen by what `storage` keeps of this list and direction,
  // bringing in at most `newPerDay` new pairs a day.
  void learn(std::unique_ptr<console::Storage> storage, Direction direction, std::string list,
             int newPerDay = NewPairsPerDay);
  bool learning() const { return learning_.has_value(); }

  game::WordChooser& chooser();

  // Today's work of the list; none without learning.
  std::optional<DayWork> dayWork() const;
  // The pairs missed in the last game, in the order first missed; none without learning.
  std::vector<WordPair> missed() const;

  // The end of the run: what of the progress still waits is written, if it can be.
  void finish();
  // What the learner is to be told of the keeping of their progress, at any moment (before
  // the first game, at the end); none without learning.
  std::vector<std::string> messages() const;
  // What of the run waits to be kept, for a notice while the game goes on.
  std::optional<std::string> waiting() const;
  // How many of this run's answers are not kept yet (they wait in memory and are written
  // with the next one that can be); 0 without learning.
  int unkeptAnswers() const { return store_ ? store_->unkeptAnswers() : 0; }

 private:
  std::optional<game::GameWords> words_;
  std::unique_ptr<console::Storage> storage_;
  std::optional<ProgressStore> store_;
  std::optional<LearningChooser> learning_;
  game::UniformChooser uniform_;
  game::ShuffledChooser rounds_;
  bool ownList_ = false;
};

}  // namespace learning

// What a run drills: its words, and what chooses among them: the uniform draw, or, where
// the learner asked to learn, the schedule over the progress a storage keeps.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/storage.h"
#include "game/progress_store.h"
#include "game/word_chooser.h"

namespace game {

class Drill {
 public:
  Drill() = default;
  // The learning chooser refers to the store beside it.
  Drill(const Drill&) = delete;
  Drill& operator=(const Drill&) = delete;

  GameWords words;

  // From now on the words are chosen by what `storage` keeps of this list and direction.
  void learn(console::Storage& storage, vocabulary::Direction direction, std::string list) {
    store_.emplace(storage);
    learning_.emplace(*store_, direction, std::move(list));
  }

  WordChooser& chooser() {
    if (learning_) return *learning_;
    return uniform_;
  }

  // What the learner is to be told of the keeping of their progress; none without learning.
  std::vector<std::string> messages() const {
    return store_ ? store_->messages() : std::vector<std::string>{};
  }

 private:
  std::optional<ProgressStore> store_;
  std::optional<LearningChooser> learning_;
  UniformChooser uniform_;
};

}  // namespace game

// What a game asks of whatever chooses its words: the pair of each word, and hearing how
// each answer was judged.
#pragma once

#include <cstddef>

#include "game/game_words.h"

namespace game {

enum class Judgement { right, wrong, timeOut };

class WordChooser {
 public:
  virtual ~WordChooser() = default;
  // A game begins, after the random generator is seeded.
  virtual void startGame(const GameWords& words) = 0;
  // The index of the next word's pair.
  virtual std::size_t nextWord() = 0;
  // The answer to that pair was judged: before the learner sees the verdict.
  virtual void judged(std::size_t pair, Judgement judgement) = 0;
};

// Every pair equally likely on every word, repeats and all: the plain game's draw.
class UniformChooser : public WordChooser {
 public:
  void startGame(const GameWords& words) override { count_ = words.pairs.size(); }
  std::size_t nextWord() override;
  void judged(std::size_t, Judgement) override {}

 private:
  std::size_t count_ = 0;
};

}  // namespace game

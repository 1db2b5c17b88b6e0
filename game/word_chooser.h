// What a game asks of whatever chooses its words: the pair of each word, and hearing how
// each answer was judged.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "game/game_words.h"

namespace game {

enum class Judgement { right, wrong, timeOut };

class WordChooser {
 public:
  virtual ~WordChooser() = default;
  // A game begins, after the random generator is seeded.
  virtual void startGame(const GameWords& words) = 0;
  // The index of the next word's pair; none when the list has nothing more to ask in this
  // game, which then ends as after its last word.
  virtual std::optional<std::size_t> nextWord() = 0;
  // The answer to that pair was judged, `milliseconds` after the word was shown: before the
  // learner sees the verdict.
  virtual void judged(std::size_t pair, Judgement judgement, long long milliseconds) = 0;
};

// Every pair equally likely on every word, repeats and all: the plain game's draw.
class UniformChooser : public WordChooser {
 public:
  void startGame(const GameWords& words) override { count_ = words.pairs.size(); }
  std::optional<std::size_t> nextWord() override;
  void judged(std::size_t, Judgement, long long) override {}

 private:
  std::size_t count_ = 0;
};

// Rounds of the whole list, each in a new random order: no pair comes twice before every
// pair has come once, and none twice in a row where the list has two or more. The draw of
// a learner's own list.
class ShuffledChooser : public WordChooser {
 public:
  void startGame(const GameWords& words) override;
  std::optional<std::size_t> nextWord() override;
  void judged(std::size_t, Judgement, long long) override {}

 private:
  std::vector<std::size_t> round_;
  std::size_t next_ = 0;
  bool given_ = false;  // a word was given in this game
};

}  // namespace game

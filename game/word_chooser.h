// What a game asks: its list of pairs, how their answers are matched, and the chooser that
// picks the pair of each word and hears how it was judged.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "game/game_layout.h"
#include "game/progress.h"
#include "vocabulary/word_list.h"

namespace game {

struct GameWords {
  std::vector<vocabulary::WordPair> pairs;  // not empty
  // The code page's accented letter pairs (ä and Ä...) fold as a-z do, and the answers'
  // capitals are made that way: for the learner's own lists and the built-in list
  // reversed. The built-in list shown German first keeps a-z alone.
  bool foldAccents = false;
};

inline GameWords BuiltInWords(vocabulary::Direction direction) {
  return {vocabulary::BuiltInPairs(direction), direction == vocabulary::Direction::reverse};
}
inline GameWords OwnWords(std::vector<vocabulary::WordPair> pairs) {
  return {std::move(pairs), true};
}
// A learner's own list, each side no longer than its place on the game screen holds.
inline vocabulary::WordListReading ReadOwnList(std::string_view bytes,
                                               vocabulary::Direction direction) {
  const std::size_t longest = layout::LongestCentredWord();
  return vocabulary::ReadWordList(bytes, direction, {longest, longest});
}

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

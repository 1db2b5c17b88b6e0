// What a game asks: its list of pairs, how their answers are matched, and the chooser that
// picks the pair of each word and hears how it was judged.
#pragma once

#include <array>
#include <cstddef>
#include <string>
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
  // The languages of the shown side and of the answer (BCP 47), empty where unknown: for a
  // screen reader, which speaks each side in its own.
  std::array<std::string, 2> languages;
};

inline GameWords BuiltInWords(vocabulary::Direction direction) {
  const bool reverse = direction == vocabulary::Direction::reverse;
  return {
      vocabulary::BuiltInPairs(direction), reverse,
      reverse ? std::array<std::string, 2>{"nl", "de"} : std::array<std::string, 2>{"de", "nl"}};
}
inline GameWords OwnWords(std::vector<vocabulary::WordPair> pairs,
                          std::array<std::string, 2> languages = {}) {
  return {std::move(pairs), true, std::move(languages)};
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

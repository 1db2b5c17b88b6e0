// The words a game asks: its list of pairs and how their answers are matched, built from
// the built-in list or from a learner's own.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/game_layout.h"
#include "vocabulary/word_list.h"

namespace game {

// The plain game's time to answer a word.
inline constexpr int AnswerSeconds = 45;

struct GameWords {
  std::vector<vocabulary::WordPair> pairs;  // not empty
  // The code page's accented letter pairs (ä and Ä...) fold as a-z do, and the answers'
  // capitals are made that way: for the learner's own lists and the built-in list
  // reversed. The built-in list shown German first keeps a-z alone.
  bool foldAccents = false;
  // The languages of the shown side and of the answer (BCP 47), empty where unknown: for a
  // screen reader, which speaks each side in its own.
  std::array<std::string, 2> languages;
  // The seconds to answer each word (the plain game's 45); 0 for no limit.
  int answerSeconds = AnswerSeconds;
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

}  // namespace game

#include <algorithm>

#include "console/console.h"
#include "game/word_chooser.h"

namespace game {

void ShuffledChooser::startGame(const GameWords& words) {
  round_.resize(words.pairs.size());
  for (std::size_t i = 0; i < round_.size(); ++i) round_[i] = i;
  next_ = round_.size();  // a new round at the first word
  given_ = false;
}

std::optional<std::size_t> ShuffledChooser::nextWord() {
  if (round_.empty()) return std::nullopt;
  if (next_ == round_.size()) {
    const std::size_t last = round_.back();
    for (std::size_t i = round_.size(); i > 1; --i) {
      const auto j = static_cast<std::size_t>(console::random() * static_cast<double>(i));
      std::swap(round_[i - 1], round_[std::min(j, i - 1)]);
    }
    // The round just ended gave `last` last; the new one does not begin with it.
    if (given_ && round_.size() > 1 && round_.front() == last) {
      std::swap(round_.front(), round_.back());
    }
    given_ = true;
    next_ = 0;
  }
  return round_[next_++];
}

}  // namespace game

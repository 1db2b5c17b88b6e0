#include "learning/learning_chooser.h"

#include <algorithm>

#include "console/console.h"
#include "game/game.h"
#include "learning/schedule.h"

namespace learning {

std::vector<std::size_t> ChooseWords(const std::vector<const PairProgress*>& progress, Day today,
                                     int count, const std::function<double()>& random) {
  const std::size_t n = progress.size();
  std::vector<std::size_t> result;
  if (n == 0 || count <= 0) return result;
  auto shuffle = [&](std::vector<std::size_t>& items) {
    for (std::size_t i = items.size(); i > 1; --i) {
      const auto j = static_cast<std::size_t>(random() * static_cast<double>(i));
      std::swap(items[i - 1], items[std::min(j, i - 1)]);
    }
  };
  std::vector<std::size_t> missed, fresh, due, later;
  for (std::size_t i = 0; i < n; ++i) {
    const PairProgress* p = progress[i];
    if (!p) {
      fresh.push_back(i);
    } else if (IsDue(*p, today)) {
      due.push_back(i);
    } else {
      later.push_back(i);
    }
  }
  for (auto* group : {&missed, &fresh, &due, &later}) shuffle(*group);
  // Among equals the shuffled order stands. The latest misses first.
  std::stable_sort(missed.begin(), missed.end(), [&](std::size_t a, std::size_t b) {
    return progress[a]->lastAsked > progress[b]->lastAsked;
  });
  // The pairs most at risk of being forgotten first.
  std::stable_sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) {
    return Retrievability(*progress[a], today) < Retrievability(*progress[b], today);
  });
  auto dueDay = [&](std::size_t i) { return DueDay(*progress[i]); };
  std::stable_sort(later.begin(), later.end(),
                   [&](std::size_t a, std::size_t b) { return dueDay(a) < dueDay(b); });

  const auto wanted = static_cast<std::size_t>(count);
  const std::size_t newShare = std::min(fresh.size(), wanted / 5);
  const std::size_t missedFirst = std::min(missed.size(), wanted - newShare);
  std::vector<std::size_t> order;
  order.reserve(n);
  auto take = [&](const std::vector<std::size_t>& group, std::size_t from, std::size_t to) {
    order.insert(order.end(), group.begin() + static_cast<long>(from),
                 group.begin() + static_cast<long>(to));
  };
  take(missed, 0, missedFirst);
  take(fresh, 0, newShare);
  take(missed, missedFirst, missed.size());
  take(due, 0, due.size());
  take(fresh, newShare, fresh.size());
  take(later, 0, later.size());

  std::vector<std::size_t> round(order.begin(),
                                 order.begin() + static_cast<long>(std::min(n, wanted)));
  shuffle(round);
  result = round;
  // A list shorter than a game: round after round of the same pairs, never one twice in a
  // row where the list has two or more.
  while (result.size() < wanted) {
    shuffle(round);
    if (round.size() > 1 && round.front() == result.back()) std::swap(round.front(), round.back());
    for (std::size_t i : round) {
      if (result.size() == wanted) break;
      result.push_back(i);
    }
  }
  return result;
}

void LearningChooser::startGame(const game::GameWords& words) {
  words_ = &words;
  game_ = store_.startGame(direction_, list_);
  std::vector<const PairProgress*> records;
  records.reserve(words.pairs.size());
  for (const WordPair& pair : words.pairs)
    records.push_back(store_.progress().find(direction_, pair));
  plan_ =
      ChooseWords(records, store_.today(), game::WordsPerGame, [] { return console::random(); });
  next_ = 0;
}

std::size_t LearningChooser::nextWord() {
  return plan_[next_++ % plan_.size()];
}

void LearningChooser::judged(std::size_t pair, Judgement judgement) {
  store_.record(game_, judgement, words_->pairs[pair]);
}

}  // namespace learning

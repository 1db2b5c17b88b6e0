#include "learning/learning_chooser.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "console/console.h"
#include "game/game.h"
#include "learning/schedule.h"

namespace learning {
namespace {

// The first `count` of `items` in the order `before` gives, the rest left out: a partial
// sort, as a game wants a few of many.
template <typename Item, typename Before>
void KeepFirst(std::vector<Item>& items, std::size_t count, Before before) {
  if (items.size() > count) {
    std::nth_element(items.begin(), items.begin() + static_cast<long>(count), items.end(), before);
    items.resize(count);
  }
  std::sort(items.begin(), items.end(), before);
}

}  // namespace

int NewPairsLeft(const ListProgress& progress, Day today, int newPerDay) {
  int fresh = 0, newToday = 0;
  for (const PairProgress* p : progress) {
    if (!p) {
      ++fresh;
    } else if (p->firstAsked == today) {
      ++newToday;
    }
  }
  return std::clamp(newPerDay - newToday, 0, fresh);
}

DayWork CountDayWork(const ListProgress& progress, Day today, int newPerDay) {
  DayWork work;
  for (const PairProgress* p : progress) {
    if (!p) continue;
    if (IsDue(*p, today)) {
      ++work.due;
    } else if (IsDue(*p, today + 1)) {
      ++work.dueTomorrow;
    }
  }
  work.newLeft = NewPairsLeft(progress, today, newPerDay);
  return work;
}

std::vector<int> DueForecast(const ListProgress& progress, Day today, int days) {
  std::vector<int> forecast(static_cast<std::size_t>(std::max(days, 0)));
  for (const PairProgress* p : progress) {
    if (!p || IsDue(*p, today)) continue;
    const Day after = DueDay(*p) - today;  // 1 for tomorrow
    if (after >= 1 && after <= days) ++forecast[static_cast<std::size_t>(after - 1)];
  }
  return forecast;
}

std::vector<std::size_t> ChooseWords(const ListProgress& progress, Day today, int count,
                                     int newPerDay, const std::function<double()>& random) {
  std::vector<std::size_t> result;
  if (count <= 0) return result;
  const auto wanted = static_cast<std::size_t>(count);

  // Each candidate carries its order's key and a random draw that breaks ties, so that
  // equals come in random order.
  // The tie is a hash of the pair and one draw of `random`: as good as a draw per pair, at
  // a fraction of the cost on a long list.
  struct Candidate {
    double key;
    Day dueDay;
    std::uint32_t tie;
    std::size_t pair;
  };
  const auto seed = static_cast<std::uint64_t>(random() * 0x1p53);
  auto tie = [seed](std::size_t pair) {
    std::uint64_t z = seed + 0x9E3779B97F4A7C15u * (pair + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
  };
  std::vector<Candidate> due, ahead;
  std::vector<std::size_t> fresh;
  due.reserve(progress.size());
  ahead.reserve(progress.size());
  fresh.reserve(progress.size());
  int newToday = 0;
  for (std::size_t i = 0; i < progress.size(); ++i) {
    const PairProgress* p = progress[i];
    if (!p) {
      fresh.push_back(i);
      continue;
    }
    newToday += p->firstAsked == today;
    const Day dueDay = DueDay(*p);
    (IsDue(*p, today) ? due : ahead).push_back({Retrievability(*p, today), dueDay, tie(i), i});
  }

  KeepFirst(due, wanted, [](const Candidate& a, const Candidate& b) {
    return a.key != b.key ? a.key < b.key : a.tie < b.tie;
  });
  for (const Candidate& c : due) result.push_back(c.pair);

  // A random few of the pairs never asked, drawn as the first steps of a shuffle.
  const std::size_t newLeft = static_cast<std::size_t>(std::max(newPerDay - newToday, 0));
  const std::size_t newTaken = std::min({newLeft, fresh.size(), wanted - result.size()});
  for (std::size_t k = 0; k < newTaken; ++k) {
    const auto j =
        k + std::min(static_cast<std::size_t>(random() * static_cast<double>(fresh.size() - k)),
                     fresh.size() - k - 1);
    std::swap(fresh[k], fresh[j]);
    result.push_back(fresh[k]);
  }

  // Practice ahead: the nearest to being due first, and of those the most at risk.
  KeepFirst(ahead, wanted - result.size(), [](const Candidate& a, const Candidate& b) {
    if (a.dueDay != b.dueDay) return a.dueDay < b.dueDay;
    return a.key != b.key ? a.key < b.key : a.tie < b.tie;
  });
  for (const Candidate& c : ahead) result.push_back(c.pair);
  return result;
}

GameOrder::GameOrder(std::vector<std::size_t> plan, int words, std::function<double()> random)
    : plan_(std::move(plan)), words_(words), random_(std::move(random)) {}

std::optional<std::size_t> GameOrder::next() {
  if (given_ >= words_) return std::nullopt;
  const int word = given_ + 1;
  // The miss due back first; of two due at once the one missed first.
  auto again = std::min_element(again_.begin(), again_.end(),
                                [](const Again& a, const Again& b) { return a.word < b.word; });
  std::optional<std::size_t> pair;
  if (again != again_.end() && again->word <= word) {
    pair = again->pair;
  } else if (planned_ < plan_.size()) {
    pair = plan_[planned_++];
    again = again_.end();
  } else if (again != again_.end()) {
    // Only misses are left: the earliest, and not the word just asked while another waits.
    if (again->pair == last_ && again_.size() > 1) {
      again = std::min_element(again_.begin(), again_.end(), [&](const Again& a, const Again& b) {
        if ((a.pair == last_) != (b.pair == last_)) return b.pair == last_;
        return a.word < b.word;
      });
    }
    pair = again->pair;
  } else {
    return std::nullopt;
  }
  if (again != again_.end()) again_.erase(again);
  ++given_;
  last_ = pair;
  return pair;
}

void GameOrder::judged(std::size_t pair, Judgement judgement) {
  std::erase_if(again_, [&](const Again& a) { return a.pair == pair; });
  if (judgement == Judgement::right || given_ >= words_) return;
  const int spread = MostWordsBetween - FewestWordsBetween + 1;
  const int between =
      FewestWordsBetween + std::min(static_cast<int>(random_() * spread), spread - 1);
  again_.push_back({pair, std::min(given_ + between, words_)});
}

const ListProgress& LearningChooser::records(const game::GameWords& words) const {
  if (recordsOf_ != words.pairs.data() || recordsGeneration_ != store_.generation() ||
      records_.size() != words.pairs.size()) {
    records_.clear();
    records_.reserve(words.pairs.size());
    for (const WordPair& pair : words.pairs) {
      records_.push_back(store_.progress().find(direction_, pair));
    }
    recordsOf_ = words.pairs.data();
    recordsGeneration_ = store_.generation();
  }
  return records_;
}

void LearningChooser::startGame(const game::GameWords& words) {
  words_ = &words;
  game_ = store_.startGame(direction_, list_);
  auto random = [] { return console::random(); };
  order_ =
      GameOrder(ChooseWords(records(words), store_.today(), game::WordsPerGame, newPerDay_, random),
                game::WordsPerGame, random);
  missed_.clear();
}

std::optional<std::size_t> LearningChooser::nextWord() {
  return order_.next();
}

void LearningChooser::judged(std::size_t pair, Judgement judgement, long long milliseconds) {
  store_.record(game_, judgement, words_->pairs[pair], milliseconds);
  // A pair's first answer makes its record: found now, the others stay as they are.
  if (recordsOf_ == words_->pairs.data() && recordsGeneration_ == store_.generation() &&
      pair < records_.size() && !records_[pair]) {
    records_[pair] = store_.progress().find(direction_, words_->pairs[pair]);
  }
  order_.judged(pair, judgement);
  if (judgement != Judgement::right &&
      std::find(missed_.begin(), missed_.end(), pair) == missed_.end()) {
    missed_.push_back(pair);
  }
}

DayWork LearningChooser::dayWork(const game::GameWords& words) const {
  return CountDayWork(records(words), store_.today(), newPerDay_);
}

}  // namespace learning

// What the schedule of --learn gets a learner, against the five-box ladder it replaced:
// 100 simulated learners, 90 days of one game a day on a list of 2,000 pairs, and, on day
// 90, the pairs each recalls with at least 90 % per 1,000 answers given. The learners
// forget by a model of this bench's own, two of them: FSRS-6 with each learner's
// parameters drawn around the published defaults, and a simpler exponential forgetting
// with a difficulty per pair. The new schedule is the program's own: learning/schedule.h
// behind ChooseWords and GameOrder; the ladder is learning/box_ladder.h behind the old rules
// of choosing (which learning no longer has, so they are kept here). Then the time a game's
// start takes, as LearningChooser does it, on a progress of 100,000 pairs.
//   kavor_bench_schedule [runs]
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console/memory_storage.h"
#include "console/virtual_machine.h"
#include "game/game.h"
#include "learning/box_ladder.h"
#include "learning/learning_chooser.h"
#include "learning/progress.h"
#include "learning/progress_format.h"
#include "learning/progress_store.h"
#include "learning/schedule.h"

namespace {

using game::Judgement;
using learning::Day;
using vocabulary::Direction;
using vocabulary::WordPair;

constexpr int Learners = 100;
constexpr int Days = 90;
constexpr int ListPairs = 2000;
constexpr double Aim = 0.9;

// ---- How the simulated learners forget ----

// FSRS-6's 21 default parameters, as published.
constexpr std::array<double, 21> DefaultWeights{
    0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001,  1.8722, 0.1666, 0.796,
    1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};

// One pair's memory in a learner's head.
struct Memory {
  bool seen = false;
  Day last = 0;
  double stability = 0;  // days
  double difficulty = 0;
};

class Forgetting {
 public:
  virtual ~Forgetting() = default;
  virtual double recall(const Memory& m, Day day) const = 0;
  // The learner met the pair on `day` and recalled it or not (then saw the answer).
  virtual void answered(Memory& m, std::size_t pair, Day day, bool recalled) const = 0;
};

// FSRS-6 as a learner's memory: ratings Good for a recall, Again for none.
class FsrsLearner : public Forgetting {
 public:
  explicit FsrsLearner(std::mt19937_64& random) : w_(DefaultWeights) {
    std::normal_distribution<double> spread(0, 0.2);
    for (double& w : w_) w *= std::exp(spread(random));
    w_[7] = std::clamp(w_[7], 0.0, 0.5);
    w_[19] = std::clamp(w_[19], 0.0, 0.8);
    w_[20] = std::clamp(w_[20], 0.1, 0.8);
    factor_ = std::pow(0.9, -1 / w_[20]) - 1;
  }

  double recall(const Memory& m, Day day) const override {
    if (!m.seen) return 0;
    return std::pow(1 + factor_ * (day - m.last) / m.stability, -w_[20]);
  }

  void answered(Memory& m, std::size_t, Day day, bool recalled) const override {
    const double g = recalled ? 3 : 1;
    if (!m.seen) {
      m = {true, day, w_[recalled ? 2 : 0], InitialDifficulty(g)};
      return;
    }
    const double r = recall(m, day);
    if (day == m.last) {
      const double s =
          m.stability * std::exp(w_[17] * (g - 3 + w_[18])) * std::pow(m.stability, -w_[19]);
      m.stability = recalled ? std::max(s, m.stability) : s;
    } else if (recalled) {
      m.stability *= 1 + std::exp(w_[8]) * (11 - m.difficulty) * std::pow(m.stability, -w_[9]) *
                             (std::exp(w_[10] * (1 - r)) - 1);
    } else {
      const double s = w_[11] * std::pow(m.difficulty, -w_[12]) *
                       (std::pow(m.stability + 1, w_[13]) - 1) * std::exp(w_[14] * (1 - r));
      m.stability = std::min(s, m.stability / std::exp(w_[17] * w_[18]));
    }
    const double d = m.difficulty - w_[6] * (g - 3) * (10 - m.difficulty) / 9;
    m.difficulty = std::clamp(w_[7] * InitialDifficulty(4) + (1 - w_[7]) * d, 1.0, 10.0);
    m.stability = std::max(m.stability, 0.01);
    m.last = day;
  }

 private:
  double InitialDifficulty(double g) const {
    return std::clamp(w_[4] - std::exp(w_[5] * (g - 1)) + 1, 1.0, 10.0);
  }

  std::array<double, 21> w_;
  double factor_;
};

// Recall 0.9^(days / stability); each pair has a difficulty, which slows its growth.
class ExponentialLearner : public Forgetting {
 public:
  explicit ExponentialLearner(std::mt19937_64& random) {
    std::lognormal_distribution<double> hardness(0, 0.5);
    for (double& d : difficulty_) d = hardness(random);
  }

  double recall(const Memory& m, Day day) const override {
    if (!m.seen) return 0;
    return std::pow(Aim, (day - m.last) / m.stability);
  }

  void answered(Memory& m, std::size_t pair, Day day, bool recalled) const override {
    const double d = difficulty_[pair];
    if (!m.seen) {
      m = {true, day, 0.4 / d, d};
      return;
    }
    const double r = recall(m, day);
    if (day == m.last) {
      m.stability *= recalled ? 1.1 : 0.9;
    } else if (recalled) {
      m.stability *= 1.3 + 3.0 / d * (1 - r) * 5;  // the later the recall, the more it adds
    } else {
      m.stability = std::max(0.3 / d, m.stability * 0.3);
    }
    m.last = day;
  }

 private:
  std::array<double, ListPairs> difficulty_{};
};

// ---- The two schedules ----

std::vector<WordPair> List(int count) {
  std::vector<WordPair> pairs;
  for (int i = 0; i < count; ++i) {
    pairs.push_back({"Wort" + std::to_string(i), "woord" + std::to_string(i)});
  }
  return pairs;
}

struct Outcome {
  double recalled = 0;  // pairs at 90 % or more on the last day
  double answers = 0;
};

// The learner's answer: recalled with the model's chance.
bool Answer(const Forgetting& model, Memory& m, std::size_t pair, Day day,
            std::mt19937_64& random) {
  const bool recalled = std::uniform_real_distribution<double>(0, 1)(random) < model.recall(m, day);
  model.answered(m, pair, day, recalled);
  return recalled;
}

Outcome Recalled(const Forgetting& model, const std::vector<Memory>& memory, Day day,
                 long long answers) {
  Outcome outcome;
  for (const Memory& m : memory) outcome.recalled += model.recall(m, day) >= Aim;
  outcome.answers = static_cast<double>(answers);
  return outcome;
}

// The program as it is: a day's work through the chooser, the schedule behind it.
Outcome PlayNew(const Forgetting& model, std::mt19937_64& random) {
  const std::vector<WordPair> pairs = List(ListPairs);
  learning::Progress progress;
  std::vector<Memory> memory(ListPairs);
  // The records' places never move once made, so they are looked up once.
  learning::ListProgress records(ListPairs, nullptr);
  auto draw = [&] { return std::uniform_real_distribution<double>(0, 1)(random); };
  long long answers = 0;
  for (Day day = 0; day < Days; ++day) {
    progress.games[day + 1] = {day + 1, day, Direction::forward, "bench", 0, 0, 0};
    learning::GameOrder order(
        learning::ChooseWords(records, day, game::WordsPerGame, learning::NewPairsPerDay, draw),
        game::WordsPerGame, draw);
    while (const auto next = order.next()) {
      const bool right = Answer(model, memory[*next], *next, day, random);
      const Judgement judgement = right ? Judgement::right : Judgement::wrong;
      progress.record(day + 1, day, judgement, pairs[*next], 3000);
      if (!records[*next]) records[*next] = progress.find(Direction::forward, pairs[*next]);
      order.judged(*next, judgement);
      ++answers;
    }
  }
  return Recalled(model, memory, Days, answers);
}

// The program before: Leitner's five boxes (learning/box_ladder.h), each game 50 words,
// the pairs missed last time first but a fifth of new pairs, no miss back in the same game.
// These rules of choosing are the old chooser's, which learning no longer has.
using Ladder = std::vector<std::optional<learning::BoxRung>>;  // none: never asked

std::vector<std::size_t> LadderGame(const Ladder& ladder, Day today,
                                    const std::function<double()>& random) {
  const std::size_t wanted = game::WordsPerGame;
  auto shuffle = [&](std::vector<std::size_t>& items) {
    for (std::size_t i = items.size(); i > 1; --i) {
      const auto j = static_cast<std::size_t>(random() * static_cast<double>(i));
      std::swap(items[i - 1], items[std::min(j, i - 1)]);
    }
  };
  std::vector<std::size_t> missed, fresh, due, later;
  for (std::size_t i = 0; i < ladder.size(); ++i) {
    const auto& p = ladder[i];
    if (!p) {
      fresh.push_back(i);
    } else if (learning::BoxLadderIsDue(*p, today)) {
      (p->box == 1 ? missed : due).push_back(i);
    } else {
      later.push_back(i);
    }
  }
  for (auto* group : {&missed, &fresh, &due, &later}) shuffle(*group);
  std::stable_sort(missed.begin(), missed.end(), [&](std::size_t a, std::size_t b) {
    return ladder[a]->lastAsked > ladder[b]->lastAsked;
  });
  std::stable_sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) {
    if (ladder[a]->box != ladder[b]->box) return ladder[a]->box < ladder[b]->box;
    return ladder[a]->lastAsked < ladder[b]->lastAsked;
  });
  std::stable_sort(later.begin(), later.end(), [&](std::size_t a, std::size_t b) {
    return learning::BoxLadderDueDay(*ladder[a]) < learning::BoxLadderDueDay(*ladder[b]);
  });
  const std::size_t newShare = std::min(fresh.size(), wanted / 5);
  const std::size_t missedFirst = std::min(missed.size(), wanted - newShare);
  std::vector<std::size_t> order;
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
  order.resize(std::min(order.size(), wanted));
  shuffle(order);
  return order;
}

Outcome PlayLadder(const Forgetting& model, std::mt19937_64& random) {
  Ladder ladder(ListPairs);
  std::vector<Memory> memory(ListPairs);
  auto draw = [&] { return std::uniform_real_distribution<double>(0, 1)(random); };
  long long answers = 0;
  for (Day day = 0; day < Days; ++day) {
    for (const std::size_t i : LadderGame(ladder, day, draw)) {
      const bool right = Answer(model, memory[i], i, day, random);
      const bool isNew = !ladder[i];
      if (isNew) ladder[i].emplace();
      learning::BoxLadderReschedule(*ladder[i], isNew, right ? Judgement::right : Judgement::wrong,
                                    day);
      ++answers;
    }
  }
  return Recalled(model, memory, Days, answers);
}

// The mean over the learners of each one's recalled pairs per 1,000 answers.
template <typename Model>
std::array<double, 3> Simulate(bool newSchedule) {
  double perThousand = 0, recalled = 0, answers = 0;
  for (int learner = 0; learner < Learners; ++learner) {
    std::mt19937_64 random(1000 + static_cast<unsigned>(learner));
    const Model model(random);
    const Outcome outcome = newSchedule ? PlayNew(model, random) : PlayLadder(model, random);
    perThousand += outcome.answers > 0 ? 1000 * outcome.recalled / outcome.answers : 0;
    recalled += outcome.recalled;
    answers += outcome.answers;
  }
  return {perThousand / Learners, recalled / Learners, answers / Learners};
}

// ---- Choosing from a long list ----

void TimeChoosing(int runs) {
  constexpr int Pairs = 100000;
  constexpr Day Today = 400;
  const std::vector<WordPair> pairs = List(Pairs);
  learning::Progress progress;
  std::mt19937_64 random(7);
  // Nine in ten asked before, over the last year, right or missed.
  for (int i = 0; i < Pairs; ++i) {
    if (i % 10 == 9) continue;
    const int game = 1 + i % 300;
    const Day day = Today - 1 - static_cast<Day>(random() % 300);
    if (!progress.games.contains(game)) {
      progress.games[game] = {game, day, Direction::forward, "bench", 0, 0, 0};
    }
    for (Day asked = day; asked < Today; asked += 1 + static_cast<Day>(random() % 40)) {
      progress.record(game, asked, random() % 5 ? Judgement::right : Judgement::wrong,
                      pairs[static_cast<std::size_t>(i)], 3000);
    }
  }
  auto draw = [&] { return std::uniform_real_distribution<double>(0, 1)(random); };
  // As LearningChooser does at a game's start: the list's records looked up in the
  // progress, then the choice among them.
  learning::ListProgress records;
  auto lookUp = [&] {
    records.clear();
    records.reserve(pairs.size());
    for (const WordPair& pair : pairs) records.push_back(progress.find(Direction::forward, pair));
  };
  std::size_t chosen = 0;
  auto choose = [&] {
    chosen =
        learning::ChooseWords(records, Today, game::WordsPerGame, learning::NewPairsPerDay, draw)
            .size();
  };
  auto time = [&](const char* what, const std::function<void()>& work, double limit,
                  const std::function<void()>& before = {}) {
    std::vector<double> times;
    for (int run = 0; run < std::max(runs, 5) * 4; ++run) {
      if (before) before();
      const auto start = std::chrono::steady_clock::now();
      work();
      times.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("| %-52s | %7.2f ms [%.2f .. %.2f] |", what, median, times.front(), times.back());
    if (limit > 0) {
      std::printf(" <= %g ms %s |\n", limit, median <= limit ? "ok" : "OVER");
    } else {
      std::printf("  |\n");
    }
  };
  std::printf("\n| %-52s | %-27s | limit |\n|---|---|---|\n", "100,000 pairs, 9 in 10 asked",
              "median [range]");
  lookUp();
  time("choosing a game's words among their records", choose, 0);
  time("looking their records up in the progress", lookUp, 0);
  time(
      "both", [&] { lookUp(), choose(); }, 0);

  // A game's start as the program makes it: LearningChooser on a store of that progress,
  // the game begun in it (its line kept), the words chosen among the list's records. The
  // records are found once a run, for the menu's day's work before the first game, and
  // kept from game to game while the progress is not read anew (the pairs first answered
  // in a game found as they are answered).
  // A store in memory whose stamp is its length and writes, as a file's is its size and
  // time (the memory store's own hashes its whole text, which no file system does).
  struct Storage : console::MemoryStorage {
    using MemoryStorage::MemoryStorage;
    std::optional<std::string> stamp(std::string_view name) override {
      const auto found = texts().find(name);
      if (found == texts().end()) return std::nullopt;
      return std::to_string(found->second.size()) + ":" + std::to_string(writes());
    }
  } storage(Today);
  storage.texts()["progress"] = learning::WriteProgress(progress);
  learning::ProgressStore store(storage);
  const game::GameWords words{pairs, true, {}};
  console::VirtualConsole vc;  // the chooser's random numbers
  time(
      "the menu's day's work, records found (once a run)",
      [&] { learning::LearningChooser(store, Direction::forward, "bench").dayWork(words); }, 0);
  std::optional<learning::LearningChooser> chooser;
  time(
      "a game's start after the menu", [&] { chooser->startGame(words); }, 5,
      [&] {
        chooser.emplace(store, Direction::forward, "bench");
        chooser->dayWork(words);
      });
  // Before each: a whole game's answers, the day's new pairs among them.
  auto play = [&] {
    while (const auto pair = chooser->nextWord()) chooser->judged(*pair, Judgement::right, 3000);
  };
  time(
      "a game's start after a game", [&] { chooser->startGame(words); }, 5, play);
  if (chosen != static_cast<std::size_t>(game::WordsPerGame)) {
    std::printf("(chose %zu words, not %d)\n", chosen, game::WordsPerGame);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::printf(
      "The schedule: %d learners, %d days of one game a day, a list of %d pairs.\n"
      "Pairs recalled with at least 90 %% on day %d per 1,000 answers given (mean of the "
      "learners;\nin brackets the pairs recalled and the answers given, per learner).\n\n",
      Learners, Days, ListPairs, Days);
  std::printf("| %-40s | %-30s | %-30s |\n|---|---|---|\n", "schedule", "learners forget as FSRS-6",
              "exponential, a difficulty a pair");
  const struct {
    const char* name;
    bool isNew;
  } schedules[] = {{"the day's work on learning/schedule.h", true},
                   {"the five-box ladder as it was", false}};
  for (const auto& schedule : schedules) {
    const auto fsrs = Simulate<FsrsLearner>(schedule.isNew);
    const auto exponential = Simulate<ExponentialLearner>(schedule.isNew);
    char first[64], second[64];
    std::snprintf(first, sizeof first, "%6.1f (%4.0f of %5.0f)", fsrs[0], fsrs[1], fsrs[2]);
    std::snprintf(second, sizeof second, "%6.1f (%4.0f of %5.0f)", exponential[0], exponential[1],
                  exponential[2]);
    std::printf("| %-40s | %-30s | %-30s |\n", schedule.name, first, second);
  }
  TimeChoosing(runs);
  return 0;
}

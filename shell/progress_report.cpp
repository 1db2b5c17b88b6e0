#include "shell/progress_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "learning/progress_format.h"
#include "learning/schedule.h"

namespace shell {
namespace {

using learning::Progress;
using vocabulary::Direction;
using vocabulary::WordPair;

constexpr int ChartGames = 30;
constexpr int ChartWidth = 50;  // cells for 100 %
constexpr int MostMissed = 10;

// The days until a pair comes back, as the schedule last set them: up to these.
struct IntervalGroup {
  console::Day upTo;
  std::string_view name;
};
constexpr std::array<IntervalGroup, 5> IntervalGroups{{{1, "terug na hooguit 1 dag"},
                                                       {3, "terug na 2 tot 3 dagen"},
                                                       {7, "terug na 4 tot 7 dagen"},
                                                       {30, "terug na 8 tot 30 dagen"},
                                                       {learning::LongestInterval, "later terug"}}};

std::string Padded(std::string text, std::size_t width, bool right) {
  // Widths count characters, not the bytes of UTF-8.
  std::size_t characters = 0;
  for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  if (characters >= width) return text;
  const std::string pad(width - characters, ' ');
  return right ? pad + text : text + pad;
}

int Percentage(int right, int words) {
  return words == 0 ? 0 : static_cast<int>(std::floor(100.0 * right / words + 0.5));
}

}  // namespace

std::string ProgressReport(const Progress& progress, const std::vector<WordPair>& pairs,
                           Direction direction, const std::string& list, bool utf8) {
  std::string out =
      "KAVOR: voortgang met " + (list == "built-in" ? std::string("de ingebouwde woorden") : list) +
      ", " +
      (direction == Direction::forward ? "de eerste kant getoond" : "de tweede kant getoond") +
      "\n\n";

  std::vector<const learning::GameRecord*> games;
  const std::string stored = learning::StoredListName(list);
  for (const auto& [number, game] : progress.games) {
    if (game.words > 0 && game.direction == direction && game.list == stored) {
      games.push_back(&game);
    }
  }
  out += "Gespeelde spellen: " + std::to_string(games.size()) + "\n";
  if (!games.empty()) {
    out += "  datum       woorden  goed  fout  perc\n";
    for (const auto* game : games) {
      out += "  " + learning::DateText(game->date) + Padded(std::to_string(game->words), 9, true) +
             Padded(std::to_string(game->right), 6, true) +
             Padded(std::to_string(game->wrong), 6, true) +
             Padded(std::to_string(Percentage(game->right, game->words)), 6, true) + "\n";
    }
    const std::size_t first = games.size() > ChartGames ? games.size() - ChartGames : 0;
    out += "\nPercentage goed, de laatste " + std::to_string(games.size() - first) + " spellen:\n";
    for (std::size_t i = first; i < games.size(); ++i) {
      const int percentage = Percentage(games[i]->right, games[i]->words);
      const int halves = percentage * ChartWidth * 2 / 100;
      std::string bar;
      for (int cell = 0; cell < halves / 2; ++cell) bar += utf8 ? "\u2588" : "#";
      if (halves % 2 == 1) bar += utf8 ? "\u258C" : "";
      out += "  " + learning::DateText(games[i]->date) + " " +
             Padded(std::to_string(percentage), 3, true) + " " + bar + "\n";
    }
  }

  struct Missed {
    const WordPair* pair;
    const learning::PairProgress* record;
  };
  std::vector<Missed> missed;
  std::array<int, IntervalGroups.size()> inGroup{};
  int fresh = 0;
  for (const WordPair& pair : pairs) {
    const learning::PairProgress* record = progress.find(direction, pair);
    if (!record) {
      ++fresh;
      continue;
    }
    std::size_t group = 0;
    while (group + 1 < IntervalGroups.size() &&
           record->due - record->lastAsked > IntervalGroups[group].upTo) {
      ++group;
    }
    ++inGroup[group];
    if (record->wrong + record->timeOuts > 0) missed.push_back({&pair, record});
  }
  std::stable_sort(missed.begin(), missed.end(), [](const Missed& a, const Missed& b) {
    return a.record->wrong + a.record->timeOuts > b.record->wrong + b.record->timeOuts;
  });
  if (missed.size() > MostMissed) missed.resize(MostMissed);
  out += "\nVaakst gemist:\n";
  if (missed.empty()) out += "  nog geen\n";
  for (const Missed& m : missed) {
    const int wrong = m.record->wrong + m.record->timeOuts;
    const int asked = wrong + m.record->right;
    out += "  " + Padded(vocabulary::Utf8Of(m.pair->shown), 20, false) + " " +
           Padded(vocabulary::Utf8Of(m.pair->answer), 20, false) + " " + std::to_string(wrong) +
           " van de " + std::to_string(asked) + " keer gemist\n";
  }

  out += "\nIn het schema:\n";
  for (std::size_t group = 0; group < IntervalGroups.size(); ++group) {
    out += "  " + Padded(std::string(IntervalGroups[group].name), 28, false) +
           Padded(std::to_string(inGroup[group]), 7, true) + "\n";
  }
  out += "  " + Padded("nog nooit gevraagd", 28, false) + Padded(std::to_string(fresh), 7, true) +
         "\n";
  return out;
}

}  // namespace shell

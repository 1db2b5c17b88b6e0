// Reading the kept progress after ten years of study: 2,000 new pairs a year, four games
// of 50 words a day, the journal of one more day's games after the records. Prints the
// text's size, the time to read it (median of runs) and, where valgrind is installed, the
// instructions a byte that the reading takes, counted by callgrind in ReadProgress alone:
//   kavor_bench_progress_reading [runs]
//   kavor_bench_progress_reading --read FILE   (reads FILE once: what callgrind counts)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "learning/progress_format.h"
#include "learning/schedule.h"

namespace {

using game::Judgement;
using learning::Progress;
using vocabulary::Direction;
using vocabulary::WordPair;

constexpr console::Day FirstDay = 20089;  // 2025-01-01
constexpr int Years = 10;
constexpr int NewPairsAYear = 2000;
constexpr int GamesADay = 4;
constexpr std::size_t WordsAGame = 50;

// A learner who knows a pair the more often the more it was asked, answering each game's
// due pairs first, then new ones at 2,000 a year, then those nearest to due.
std::string TenYears() {
  std::vector<WordPair> pairs;
  for (int i = 0; i < Years * NewPairsAYear; ++i) {
    pairs.push_back({"Wort " + std::to_string(i) + " B\x84r", "woord " + std::to_string(i)});
  }
  Progress progress;
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> uniform(0, 1);
  std::size_t introduced = 0;
  // Each pair's record, once it has one (a map's elements stay where they are).
  std::vector<const learning::PairProgress*> state(pairs.size(), nullptr);
  std::int64_t game = 0;
  std::string journal;
  const console::Day lastDay = FirstDay + Years * 365;
  for (console::Day day = FirstDay; day <= lastDay; ++day) {
    const std::size_t wanted =
        static_cast<std::size_t>((day - FirstDay + 1) * NewPairsAYear / 365) + 1;
    for (int g = 0; g < GamesADay; ++g) {
      ++game;
      progress.games[game] = {game, day, Direction::forward, "woorden.txt"};
      if (day == lastDay) journal += learning::GameStartLine(progress.games[game]);
      std::vector<std::size_t> chosen;
      std::vector<std::pair<console::Day, std::size_t>> waiting;
      for (std::size_t i = 0; i < introduced; ++i) {
        const learning::PairProgress* p = state[i];
        if (!p || p->lastAsked == day) continue;
        if (learning::IsDue(*p, day)) {
          chosen.push_back(i);
        } else {
          waiting.emplace_back(p->due, i);
        }
      }
      while (chosen.size() < WordsAGame && introduced < std::min(wanted, pairs.size())) {
        chosen.push_back(introduced++);
      }
      const std::size_t ahead =
          std::min(waiting.size(), WordsAGame - std::min<std::size_t>(WordsAGame, chosen.size()));
      std::partial_sort(waiting.begin(), waiting.begin() + static_cast<long>(ahead), waiting.end());
      for (std::size_t w = 0; w < ahead; ++w) chosen.push_back(waiting[w].second);
      if (chosen.size() > WordsAGame) chosen.resize(WordsAGame);
      for (std::size_t i : chosen) {
        const learning::PairProgress* p = state[i];
        const double recall = p ? learning::Retrievability(*p, day) : 0.5;
        const double roll = uniform(random);
        const Judgement j = roll < recall
                                ? Judgement::right
                                : (roll < recall + 0.05 ? Judgement::timeOut : Judgement::wrong);
        const auto milliseconds = static_cast<std::int64_t>(1500 + 8000 * uniform(random));
        if (day == lastDay) {
          journal += learning::AnswerLine(game, day, j, pairs[i], milliseconds);
        } else {
          progress.record(game, day, j, pairs[i], milliseconds);
          if (!state[i]) state[i] = progress.find(Direction::forward, pairs[i]);
        }
      }
    }
  }
  // The last day's games are in the journal only.
  for (std::int64_t g = game - GamesADay + 1; g <= game; ++g) progress.games.erase(g);
  return learning::WriteProgress(progress) + journal;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Instructions of ReadProgress on the text in `path`, by callgrind; 0 where it cannot run.
double Instructions(const std::string& self, const std::string& path) {
  if (std::system("valgrind --version >/dev/null 2>&1") != 0) return 0;
  const std::string command =
      "valgrind --tool=callgrind --callgrind-out-file=/dev/null "
      "--collect-atstart=no '--toggle-collect=learning::ReadProgress*' " +
      self + " --read " + path + " 2>&1";
  FILE* out = ::popen(command.c_str(), "r");
  if (!out) return 0;
  char line[512];
  double collected = 0;
  while (std::fgets(line, sizeof line, out)) {
    const char* found = std::strstr(line, "Collected :");
    if (found) collected = std::strtod(found + 11, nullptr);
  }
  ::pclose(out);
  return collected;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--read") {
    const std::string text = FileText(argv[2]);
    const learning::ProgressReading reading = learning::ReadProgress(text);
    return reading.progress ? 0 : 1;
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string text = TenYears();
  const learning::ProgressReading check = learning::ReadProgress(text);
  if (!check.progress) {
    std::fprintf(stderr, "the ten years' progress does not read back: %s\n", check.error.c_str());
    return 1;
  }
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const learning::ProgressReading reading = learning::ReadProgress(text);
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    if (!reading.progress) return 1;
  }
  std::sort(times.begin(), times.end());
  const double mib = static_cast<double>(text.size()) / (1024.0 * 1024.0);
  std::printf(
      "\nReading the progress of ten years of study (%zu pairs, %zu games, %.1f MiB), %d "
      "runs:\n\n",
      check.progress->pairs[0].size(), check.progress->games.size(), mib, runs);
  std::printf("| %-40s | %-22s | limit |\n|---|---|---|\n", "measure", "KAVOR");
  std::printf("| %-40s | %7.2f ms [%.2f .. %.2f] |  |\n", "reading it (median [range])",
              times[times.size() / 2], times.front(), times.back());
  const auto path = std::filesystem::temp_directory_path() /
                    ("kavor-bench-progress-" + std::to_string(::getpid()));
  std::ofstream(path, std::ios::binary) << text;
  const double instructions = Instructions(argv[0], path.string());
  if (!std::getenv("KAVOR_BENCH_KEEP")) std::filesystem::remove(path);
  if (instructions > 0) {
    const double perByte = instructions / static_cast<double>(text.size());
    std::printf("| %-40s | %22.1f | <= 20 %s |\n", "instructions a byte (callgrind)", perByte,
                perByte <= 20 ? "ok" : "OVER");
  } else {
    std::printf("| %-40s | %22s |  |\n", "instructions a byte", "(valgrind not installed)");
  }
  return 0;
}

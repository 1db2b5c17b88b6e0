// Figures of the learner's own lists and the kept progress: reading a list of 10,000
// pairs, reading and compacting a progress of 10,000 pairs, and keeping one answer on
// disk as --learn does after every word (lock, append, fsync).
//   kavor_bench_learning [runs]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/game_layout.h"
#include "learning/progress_format.h"
#include "terminal/file_storage.h"
#include "vocabulary/word_list.h"

namespace {

using Clock = std::chrono::steady_clock;

// Median and range of `runs` timings of `work`, in milliseconds.
void Report(const char* what, int runs, const std::function<void()>& work, double limit) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  std::printf("| %-52s | %7.2f ms [%.2f .. %.2f] |", what, times[times.size() / 2], times.front(),
              times.back());
  if (limit > 0) {
    std::printf(" <= %g ms %s |\n", limit, times[times.size() / 2] <= limit ? "ok" : "OVER");
  } else {
    std::printf("  |\n");
  }
}

// A list as a spreadsheet exports it: German and Dutch, some umlauts, some two words.
std::string SampleList(int pairs) {
  const char* german[] = {"Abend", "Bär", "Schlüssel", "Gute Nacht", "Ärmel", "Frühstück"};
  const char* dutch[] = {"avond", "beer", "sleutel", "welterusten", "mouw", "ontbijt"};
  std::string text = "\xEF\xBB\xBF# Lektion 1 bis 100\r\n";
  for (int i = 0; i < pairs; ++i) {
    text += german[i % 6];
    text += ' ' + std::to_string(i) + ";";
    text += dutch[i % 6];
    text += ' ' + std::to_string(i) + "\r\n";
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::size_t longest = game::layout::LongestCentredWord();
  const vocabulary::WordListLimits limits{longest, longest};
  const std::string list = SampleList(10000);
  std::printf("Own lists and progress, %d runs: median [range]\n\n", runs);
  std::printf("| %-52s | %-27s | limit |\n|---|---|---|\n", "measure", "KAVOR");

  std::size_t loaded = 0;
  const std::string label =
      "reading a list of 10,000 pairs (CSV, " + std::to_string(list.size() / 1024) + " KiB)";
  Report(
      label.c_str(), runs,
      [&] {
        loaded =
            vocabulary::ReadWordList(list, vocabulary::Direction::forward, limits).pairs.size();
      },
      20);
  if (loaded != 10000) std::printf("(read %zu pairs, not 10000)\n", loaded);
  const std::string big = SampleList(100000);
  Report(
      "reading a list of 100,000 pairs", runs,
      [&] { vocabulary::ReadWordList(big, vocabulary::Direction::forward, limits); }, 0);

  // A progress in which every pair of the list was asked.
  const auto pairs = vocabulary::ReadWordList(list, vocabulary::Direction::forward, limits).pairs;
  learning::Progress progress;
  progress.games[1] = {1, 20000, vocabulary::Direction::forward, "lijst.csv", 0, 0, 0};
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    progress.record(1, 20000, i % 3 ? game::Judgement::right : game::Judgement::wrong, pairs[i],
                    2500);
  }
  const std::string text = learning::WriteProgress(progress);
  Report(
      "reading a progress of 10,000 pairs", runs, [&] { learning::ReadProgress(text); }, 0);

  const auto folder = std::filesystem::temp_directory_path() /
                      ("kavor-bench-" + std::to_string(::getpid())) / "kavor";
  console::FileStorage storage(folder);
  Report(
      "compacting it on disk (write, fsync, rename, fsync)", runs,
      [&] { storage.replace("progress", learning::WriteProgress(progress)); }, 0);
  const std::string answer =
      learning::AnswerLine(1, 20000, game::Judgement::right, pairs.front(), 2500);
  Report(
      "keeping one judged answer (lock, append, fsync)", runs * 4,
      [&] { storage.exclusive([&] { storage.append("progress", answer); }); }, 0);
  std::error_code ignored;
  std::filesystem::remove_all(folder.parent_path(), ignored);
  return 0;
}

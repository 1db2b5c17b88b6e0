// Figures of reading a learner's own list: 100,000 and 1,000,000 pairs against Python's
// csv module reading the same file in the same run, the memory a pair takes beyond its
// text, and the memory a refused file of 31 MiB takes.
//   kavor_bench_word_list [runs]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game/game_layout.h"
#include "terminal/text_file.h"
#include "vocabulary/word_list.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// `runs` timings of `work`, in milliseconds.
std::vector<double> Times(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return times;
}

// A list as a dictionary cut into pairs gives it: German and Dutch, some umlauts, some two
// words, tab-separated.
std::string SampleList(int pairs) {
  const char* german[] = {"Abend", "Bär", "Schlüssel", "Gute Nacht", "Ärmel", "Frühstück"};
  const char* dutch[] = {"avond", "beer", "sleutel", "welterusten", "mouw", "ontbijt"};
  std::string text;
  for (int i = 0; i < pairs; ++i) {
    text += german[i % 6];
    text += ' ' + std::to_string(i) + "\t";
    text += dutch[i % 6];
    text += ' ' + std::to_string(i) + "\n";
  }
  return text;
}

// The peak of this process's resident memory, in bytes.
long PeakResident() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6) * 1024;
  }
  return -1;
}

// The peak memory that `work` adds, measured in a child of its own so that nothing before
// counts; in bytes.
long PeakOf(const std::function<void()>& work) {
  int pipe[2];
  if (::pipe(pipe) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    const long before = PeakResident();
    work();
    const long added = PeakResident() - before;
    if (::write(pipe[1], &added, sizeof added) != sizeof added) std::_Exit(1);
    std::_Exit(0);
  }
  long added = -1;
  if (::read(pipe[0], &added, sizeof added) != sizeof added) added = -1;
  ::close(pipe[0]);
  ::close(pipe[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return added;
}

// Python's csv module reading the file into a list of rows, `runs` times in one process;
// its timings in milliseconds, or none without python3.
std::vector<double> PythonCsvTimes(const std::filesystem::path& file, int runs) {
  const std::string command =
      "python3 -c 'import csv, sys, time\n"
      "for _ in range(int(sys.argv[2])):\n"
      "  t = time.perf_counter()\n"
      "  with open(sys.argv[1], newline=\"\", encoding=\"utf-8\") as f:\n"
      "    rows = list(csv.reader(f, delimiter=\"\\t\"))\n"
      "  print((time.perf_counter() - t) * 1000)\n' '" +
      file.string() + "' " + std::to_string(runs);
  std::vector<double> times;
  FILE* python = ::popen(command.c_str(), "r");
  if (!python) return times;
  double ms = 0;
  while (std::fscanf(python, "%lf", &ms) == 1) times.push_back(ms);
  ::pclose(python);
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::size_t longest = game::layout::LongestCentredWord();
  const vocabulary::WordListLimits limits{longest, longest};
  const auto folder =
      std::filesystem::temp_directory_path() / ("kavor-bench-lists-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);

  std::printf("Reading own lists, %d runs: median [range]\n\n", runs);
  std::printf("| %-44s | %-26s | %-26s | KAVOR/csv |\n|---|---|---|---|\n", "measure",
              "KAVOR (file read and list)", "Python csv (same file)");
  double hundredThousand = 0, million = 0;
  for (const int pairs : {100000, 1000000}) {
    const std::filesystem::path file = folder / ("list-" + std::to_string(pairs) + ".txt");
    std::ofstream(file, std::ios::binary) << SampleList(pairs);
    std::size_t read = 0;
    const auto kavor = Times(runs, [&] {
      const std::string bytes = console::ReadTextFile(file, vocabulary::MaxWordListBytes);
      read = vocabulary::ReadWordList(bytes, vocabulary::Direction::forward, limits).pairs.size();
    });
    const auto python = PythonCsvTimes(file, runs);
    const std::string label = "a list of " + std::to_string(pairs) + " pairs (" +
                              std::to_string(std::filesystem::file_size(file) >> 20) + " MiB)";
    std::printf("| %-44s | %8.1f ms [%.1f .. %.1f] |", label.c_str(), Median(kavor),
                *std::min_element(kavor.begin(), kavor.end()),
                *std::max_element(kavor.begin(), kavor.end()));
    if (python.empty()) {
      std::printf(" %-26s |  |\n", "(no python3)");
    } else {
      const double ratio = Median(kavor) / Median(python);
      std::printf(" %8.1f ms [%.1f .. %.1f] | %.2f %s |\n", Median(python),
                  *std::min_element(python.begin(), python.end()),
                  *std::max_element(python.begin(), python.end()), ratio,
                  pairs == 1000000 ? (ratio <= 0.5 ? "<= 0.5 ok" : "> 0.5 OVER") : "");
    }
    if (read != static_cast<std::size_t>(pairs)) std::printf("(read %zu pairs)\n", read);
    (pairs == 100000 ? hundredThousand : million) = Median(kavor);
  }
  std::printf("\nTen times the pairs take %.1f times the time (linear: about 10).\n",
              million / hundredThousand);

  // Memory: the peak a reading adds beyond the file's bytes and the pairs' text.
  const std::string list = SampleList(1000000);
  std::size_t text = 0;
  for (const auto& pair :
       vocabulary::ReadWordList(list, vocabulary::Direction::forward, limits).pairs) {
    text += pair.shown.size() + pair.answer.size();
  }
  const long peak = PeakOf([&] {
    const auto reading = vocabulary::ReadWordList(list, vocabulary::Direction::forward, limits);
    if (reading.pairs.size() != 1000000) std::_Exit(2);
  });
  std::printf(
      "1,000,000 pairs: %.1f bytes a pair at the peak beyond their %.1f bytes of text "
      "(at most 64: %s)\n",
      static_cast<double>(peak) / 1e6 - static_cast<double>(text) / 1e6,
      static_cast<double>(text) / 1e6,
      static_cast<double>(peak) / 1e6 - static_cast<double>(text) / 1e6 <= 64 ? "ok" : "OVER");
  std::string refused;
  while (refused.size() < (31u << 20)) refused += "x\n";
  std::size_t errors = 0;
  const long refusedPeak = PeakOf([&] {
    errors = vocabulary::ReadWordList(refused, vocabulary::Direction::forward, limits).errorCount;
  });
  std::printf("a refused file of 31 MiB, %zu lines of one side: %.1f MiB at the peak\n",
              refused.size() / 2, static_cast<double>(refusedPeak) / (1 << 20));

  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}

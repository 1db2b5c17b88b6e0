// KAVOR: a vocabulary drill, German to Dutch, for one learner at a text terminal.
#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "console/console.h"
#include "game/game_layout.h"
#include "learning/drill.h"
#include "learning/progress_format.h"
#include "learning/progress_store.h"
#include "shell/command_line.h"
#include "shell/program.h"
#include "shell/progress_report.h"
#include "shell/visible_text.h"
#include "sound/audio_device.h"
#include "terminal/file_storage.h"
#include "terminal/terminal_machine.h"
#include "terminal/text_file.h"
#include "vocabulary/word_list.h"

namespace {

using shell::Visible;

// An answer on standard output; one that cannot be written (a full disk, a closed pipe)
// is an error.
int answer(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    std::fputs("kavor: cannot write to standard output\n", stderr);
    return 1;
  }
  return 0;
}

// What the drill has to say of the learner's progress that was not told yet; gives
// whether there was anything.
bool tell(const learning::Drill& drill, std::vector<std::string>& told) {
  bool any = false;
  for (const std::string& message : drill.messages()) {
    if (std::find(told.begin(), told.end(), message) != told.end()) continue;
    std::fprintf(stderr, "kavor: %s\n", Visible(message).c_str());
    told.push_back(message);
    any = true;
  }
  return any;
}

// Whether the screen can be taken over: what the terminal machine checks first. A run that
// cannot start must leave the progress as it is, so the store is opened only after this.
bool AtATerminal() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) &&
         (fcntl(STDIN_FILENO, F_GETFL) & O_ACCMODE) != O_WRONLY &&
         (fcntl(STDOUT_FILENO, F_GETFL) & O_ACCMODE) != O_RDONLY;
}

// What the store found at its start (damage repaired, a progress it cannot use) is told
// before the screen is taken over, while the learner can still leave to see to it; at a
// terminal the program waits for Enter, so that the screen does not hide it.
void tellBeforeTheGame(const learning::Drill& drill, std::vector<std::string>& told) {
  if (!tell(drill, told) || !isatty(STDERR_FILENO)) return;
  std::fputs("kavor: druk op Enter om te beginnen, of Ctrl+C om te stoppen\n", stderr);
  for (int c = std::getchar(); c != '\n' && c != EOF; c = std::getchar()) {
  }
}

#ifdef KAVOR_TEST_HOOKS
// For the tests of a kill between keeping an answer and showing its verdict: with
// KAVOR_TEST_HOLD_AFTER_KEEPING naming a FIFO, the program waits after each line it has
// kept until the test writes a byte to it, so that the test can kill it there for certain.
// (A stop signal would not do: tmux continues a pane's program that stops.)
class HoldingStorage : public console::FileStorage {
 public:
  HoldingStorage(FileStorage storage, std::string fifo)
      : FileStorage(std::move(storage)), fifo_(std::move(fifo)) {}
  void append(std::string_view name, std::string_view text) override {
    FileStorage::append(name, text);
    const int fd = ::open(fifo_.c_str(), O_RDONLY | O_CLOEXEC);
    char byte = 0;
    if (fd >= 0 && ::read(fd, &byte, 1) >= 0) ::close(fd);
  }

 private:
  std::string fifo_;
};
#endif

// The store of --learn, in the learner's folder; without a home, one that keeps nothing and
// says why at the end.
std::unique_ptr<console::Storage> LearnersStorage() {
  console::FileStorage storage = [] {
    try {
      return console::FileStorage(console::FileStorage::DefaultFolder());
    } catch (const console::StorageError& error) {
      return console::FileStorage::Unavailable(error.what());
    }
  }();
#ifdef KAVOR_TEST_HOOKS
  if (const char* fifo = std::getenv("KAVOR_TEST_HOLD_AFTER_KEEPING")) {
    return std::make_unique<HoldingStorage>(std::move(storage), fifo);
  }
#endif
  return std::make_unique<console::FileStorage>(std::move(storage));
}

// The pairs of the list the options name, or the exit status of a refusal.
int loadWords(const shell::Options& options, learning::Drill& drill) {
  using vocabulary::Direction;
  const Direction direction = options.reverse ? Direction::reverse : Direction::forward;
  if (!options.wordsFile) {
    drill.drill(game::BuiltInWords(direction));
    return -1;
  }
  const std::string& file = *options.wordsFile;
  std::string bytes;
  try {
    bytes = console::ReadTextFile(file, vocabulary::MaxWordListBytes);
  } catch (const console::StorageError& error) {
    std::fprintf(stderr, "kavor: %s\n", Visible(error.what()).c_str());
    return 2;
  }
  vocabulary::WordListRequest request;
  request.direction = direction;
  const std::size_t longest = game::layout::LongestCentredWord();
  request.limits = {longest, longest};
  request.columns = options.columns;
  request.lesson = options.lesson;
  request.fileName = file;
  vocabulary::WordListReading reading = vocabulary::ReadWordList(bytes, request);
  for (const vocabulary::WordListError& error : reading.errors) {
    std::fprintf(stderr, "kavor: %s: %s\n", Visible(vocabulary::ErrorPlace(file, error)).c_str(),
                 Visible(vocabulary::DescribeError(error)).c_str());
  }
  if (const std::string count = vocabulary::DescribeErrorCount(reading); !count.empty()) {
    std::fprintf(stderr, "kavor: %s: %s\n", Visible(file).c_str(), count.c_str());
  }
  if (reading.errorCount > 0) return 2;
  drill.drillOwnList(game::OwnWords(std::move(reading.pairs), std::move(reading.languages)));
  return -1;
}

std::string listName(const shell::Options& options) {
  if (!options.wordsFile) return "built-in";
  const std::string name = std::filesystem::path(*options.wordsFile).filename().string();
  return name.empty() ? *options.wordsFile : name;
}

int showStats(const shell::Options& options, const learning::Drill& drill) {
  std::setlocale(LC_ALL, "");
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  learning::Progress progress;
  console::Day today = 0;
  try {
    console::FileStorage storage(console::FileStorage::DefaultFolder());
    today = storage.today();
    if (const auto text = storage.read(learning::ProgressStore::Name)) {
      learning::ProgressReading reading = learning::ReadProgress(*text);
      if (!reading.progress) {
        std::fprintf(stderr, "kavor: %s: %s\n",
                     Visible(storage.describe(learning::ProgressStore::Name)).c_str(),
                     Visible(reading.error).c_str());
        return 1;
      }
      progress = std::move(*reading.progress);
    }
  } catch (const console::StorageError& error) {
    std::fprintf(stderr, "kavor: %s\n", Visible(error.what()).c_str());
    return 1;
  }
  const std::string report = shell::ProgressReport(
      progress, drill.words().pairs,
      options.reverse ? vocabulary::Direction::reverse : vocabulary::Direction::forward,
      listName(options), today, utf8, options.newPerDay.value_or(learning::NewPairsPerDay));
  // Line by line, so that only the line ends stay what they are.
  std::string shown;
  for (std::size_t at = 0; at < report.size();) {
    const std::size_t end = std::min(report.find('\n', at), report.size());
    shown += Visible(std::string_view(report).substr(at, end - at));
    if (end < report.size()) shown += '\n';
    at = end + 1;
  }
  return answer(shown);
}

// The command line: nothing starts the plain drill; --help, --version, --print-words and
// --stats answer and end; a refusal ends with status 2, before the screen is taken over.
// Returns the exit status, or -1 to go on and play.
int handleArguments(int argc, char** argv, learning::Drill& drill) {
  if (argc < 2) return -1;
  const auto parsed = shell::ParseCommandLine(
      std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
  if (const auto* refusal = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "kavor: %s\n%s", Visible(*refusal).c_str(),
                 std::string(shell::UsageLine).c_str());
    return 2;
  }
  const shell::Options& options = std::get<shell::Options>(parsed);
  using Action = shell::Options::Action;
  switch (options.action) {
    case Action::help:
      return answer(shell::HelpText());
    case Action::version:
      return answer("kavor " KAVOR_VERSION "\n");
    case Action::printWords:
      return answer(
          vocabulary::WriteWordList(vocabulary::BuiltInPairs(vocabulary::Direction::forward),
                                    vocabulary::Direction::forward));
    case Action::stats:
    case Action::play:
      break;
  }
  if (const int status = loadWords(options, drill); status >= 0) return status;
  if (options.answerSeconds) drill.setAnswerSeconds(*options.answerSeconds);
  if (options.action == Action::stats) return showStats(options, drill);
  if (options.learn && AtATerminal()) {
    const auto direction =
        options.reverse ? vocabulary::Direction::reverse : vocabulary::Direction::forward;
    drill.learn(LearnersStorage(), direction, listName(options),
                options.newPerDay.value_or(learning::NewPairsPerDay));
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  learning::Drill drill;
  if (const int status = handleArguments(argc, argv, drill); status >= 0) return status;
  std::vector<std::string> told;
  tellBeforeTheGame(drill, told);
  std::setlocale(LC_ALL, "");
  // One tone queue for the whole run; it opens the sound device with the first tone. Where
  // the tones may not sound it never opens one, and no sound library is loaded.
  const console::SoundPlace place =
      console::soundPlaceFor([](const char* name) { return std::getenv(name); });
  console::RenderedToneQueue speaker(place == console::SoundPlace::nowhere
                                         ? console::RenderedToneQueue::DeviceOpener()
                                         : console::RenderedToneQueue::DeviceOpener([place] {
                                             return console::openAudioDevice(place);
                                           }));
  console::TerminalMachine terminal(speaker);
  console::Console screen(terminal);
  console::UseConsole use(screen);
  try {
    shell::RunProgram(drill);
  } catch (const std::exception& error) {
    // The terminal first, then the message, so the message stays readable.
    terminal.finish();
    std::fprintf(stderr, "kavor: %s\n", Visible(error.what()).c_str());
    drill.finish();
    tell(drill, told);
    return 1;
  }
  drill.finish();
  tell(drill, told);
  return 0;
}

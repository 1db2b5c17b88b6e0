// KAVOR: a vocabulary drill, German to Dutch, for one learner at a text terminal.
#include <langinfo.h>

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

#include "console/console.h"
#include "game/game_layout.h"
#include "learning/drill.h"
#include "learning/progress_format.h"
#include "learning/progress_store.h"
#include "shell/command_line.h"
#include "shell/program.h"
#include "shell/progress_report.h"
#include "sound/audio_device.h"
#include "terminal/file_storage.h"
#include "terminal/terminal_machine.h"
#include "vocabulary/word_list.h"

namespace {

// Text from outside (an argument, TERM) as a message may show it: control characters as
// visible escapes, so that none of them acts on the terminal.
std::string visible(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0x1b) {
      shown += "\\e";
    } else if (byte < 0x20 || byte == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      shown += escape;
    } else {
      shown += c;
    }
  }
  return shown;
}

// An answer on standard output; one that cannot be written (a full disk, a closed pipe)
// is an error.
int answer(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    std::fputs("kavor: cannot write to standard output\n", stderr);
    return 1;
  }
  return 0;
}

// What the drill has to say of the learner's progress, once the terminal is back.
void tell(const learning::Drill& drill) {
  for (const std::string& message : drill.messages()) {
    std::fprintf(stderr, "kavor: %s\n", visible(message).c_str());
  }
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
    std::fprintf(stderr, "kavor: %s\n", visible(error.what()).c_str());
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
    std::fprintf(stderr, "kavor: %s: %s\n", visible(vocabulary::ErrorPlace(file, error)).c_str(),
                 visible(vocabulary::DescribeError(error)).c_str());
  }
  if (const std::string count = vocabulary::DescribeErrorCount(reading); !count.empty()) {
    std::fprintf(stderr, "kavor: %s: %s\n", visible(file).c_str(), count.c_str());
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
                     visible(storage.describe(learning::ProgressStore::Name)).c_str(),
                     visible(reading.error).c_str());
        return 1;
      }
      progress = std::move(*reading.progress);
    }
  } catch (const console::StorageError& error) {
    std::fprintf(stderr, "kavor: %s\n", visible(error.what()).c_str());
    return 1;
  }
  return answer(shell::ProgressReport(
      progress, drill.words().pairs,
      options.reverse ? vocabulary::Direction::reverse : vocabulary::Direction::forward,
      listName(options), today, utf8, options.newPerDay.value_or(learning::NewPairsPerDay)));
}

// The command line: nothing starts the plain drill; --help, --version, --print-words and
// --stats answer and end; a refusal ends with status 2, before the screen is taken over.
// Returns the exit status, or -1 to go on and play.
int handleArguments(int argc, char** argv, learning::Drill& drill) {
  if (argc < 2) return -1;
  const auto parsed = shell::ParseCommandLine(
      std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
  if (const auto* refusal = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "kavor: %s\n%s", visible(*refusal).c_str(),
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
  if (options.learn) {
    const auto direction =
        options.reverse ? vocabulary::Direction::reverse : vocabulary::Direction::forward;
    std::unique_ptr<console::FileStorage> storage;
    try {
      storage = std::make_unique<console::FileStorage>(console::FileStorage::DefaultFolder());
    } catch (const console::StorageError& error) {
      // No home: the game plays on a store that keeps nothing, and says so at the end.
      storage =
          std::make_unique<console::FileStorage>(console::FileStorage::Unavailable(error.what()));
    }
    drill.learn(std::move(storage), direction, listName(options),
                options.newPerDay.value_or(learning::NewPairsPerDay));
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  learning::Drill drill;
  if (const int status = handleArguments(argc, argv, drill); status >= 0) return status;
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
    std::fprintf(stderr, "kavor: %s\n", visible(error.what()).c_str());
    tell(drill);
    return 1;
  }
  tell(drill);
  return 0;
}

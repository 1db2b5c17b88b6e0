// KAVOR in a web browser: the program as it is, on the page's screen, keys and sound.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "game/drill.h"
#include "game/progress_store.h"
#include "shell/program.h"
#include "shell/progress_report.h"
#include "vocabulary/word_list.h"
#include "web/browser_keys.h"
#include "web/browser_storage.h"
#include "web/json.h"
#include "web/web_machine.h"

extern "C" void kavor_tell(const char* what);

namespace {

using vocabulary::Direction;

// A text for the page, which frees it.
char* ForPage(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

Direction DirectionOf(int reverse) {
  return reverse ? Direction::reverse : Direction::forward;
}

// What the stored choices ask for, as the terminal's options do.
struct Drill {
  console::BrowserStorage storage;
  game::Drill game;

  explicit Drill(const console::PageChoices& choices) {
    const Direction direction = DirectionOf(choices.reverse);
    std::string list = "built-in";
    if (choices.ownList) {
      std::optional<std::string> bytes;
      try {
        bytes = storage.read("list");
      } catch (const console::StorageError&) {
      }
      vocabulary::WordListReading reading;
      if (bytes) reading = game::ReadOwnList(*bytes, direction);
      if (!bytes || !reading.errors.empty()) {
        kavor_tell("list");
      } else {
        game.words = game::OwnWords(std::move(reading.pairs), std::move(reading.languages));
        list = choices.listName;
      }
    }
    if (game.words.pairs.empty()) {
      game.words = game::BuiltInWords(direction);
    }
    if (choices.learn) game.learn(storage, direction, list);
  }
  // For the browser's console; the page tells the learner in its own words.
  void tell() const {
    for (const std::string& message : game.messages()) {
      std::fprintf(stderr, "kavor: %s\n", message.c_str());
    }
  }
};

}  // namespace

// The page asks this of every key event, at once, to leave the browser what is its own.
extern "C" EMSCRIPTEN_KEEPALIVE int kavor_takes_key(const char* key, int held) {
  return console::browserKey(key, held).empty() ? 0 : 1;
}

// The settings dialog's questions, answered by the program's own reader and report. Plain
// calls, safe while the program sleeps; each gives JSON that the page frees.

// The largest list file that is read at all.
extern "C" EMSCRIPTEN_KEEPALIVE double kavor_list_limit() {
  return static_cast<double>(vocabulary::MaxWordListBytes);
}

// A word list's pairs, or its errors with line and column, in Dutch.
extern "C" EMSCRIPTEN_KEEPALIVE char* kavor_read_list(const char* bytes, int length, int reverse) {
  const auto reading = game::ReadOwnList(std::string_view(bytes, static_cast<std::size_t>(length)),
                                         DirectionOf(reverse));
  std::string json = "{\"pairs\":" + std::to_string(reading.pairs.size()) + ",\"errors\":[";
  for (std::size_t i = 0; i < reading.errors.size() && i < vocabulary::MostErrorsShown; ++i) {
    const vocabulary::WordListError& error = reading.errors[i];
    json += (i ? ",{\"line\":" : "{\"line\":") + std::to_string(error.line) +
            ",\"column\":" + std::to_string(error.column) +
            ",\"text\":" + console::jsonString(vocabulary::DescribeErrorInDutch(error)) + "}";
  }
  json += "],\"more\":" +
          std::to_string(reading.errors.size() > vocabulary::MostErrorsShown
                             ? reading.errors.size() - vocabulary::MostErrorsShown
                             : 0) +
          "}";
  return ForPage(json);
}

// The progress as the terminal's --stats shows it, for the list (the built-in one unless
// `ownList`) in the direction; or why the progress cannot be read.
extern "C" EMSCRIPTEN_KEEPALIVE char* kavor_report(const char* progress, int progressLength,
                                                   const char* list, int listLength, int ownList,
                                                   int reverse, const char* listName) {
  game::Progress kept;
  if (progressLength > 0) {
    game::ProgressReading reading =
        game::ReadProgress(std::string_view(progress, static_cast<std::size_t>(progressLength)));
    if (!reading.progress) return ForPage("{\"error\":" + console::jsonString(reading.error) + "}");
    kept = std::move(*reading.progress);
  }
  const Direction direction = DirectionOf(reverse);
  std::vector<vocabulary::WordPair> pairs;
  if (ownList) {
    pairs =
        game::ReadOwnList(std::string_view(list, static_cast<std::size_t>(listLength)), direction)
            .pairs;
  } else {
    pairs = vocabulary::BuiltInPairs(direction);
  }
  return ForPage("{\"report\":" +
                 console::jsonString(shell::ProgressReport(kept, pairs, direction,
                                                           ownList ? listName : "built-in", true)) +
                 "}");
}

// A progress file as the terminal edition writes it, compacted; or why it is none.
extern "C" EMSCRIPTEN_KEEPALIVE char* kavor_progress_file(const char* text, int length) {
  game::ProgressReading reading =
      game::ReadProgress(std::string_view(text, static_cast<std::size_t>(length)));
  if (!reading.progress) {
    return ForPage("{\"error\":" + console::jsonString(reading.error) +
                   ",\"otherVersion\":" + (reading.otherVersion ? "true" : "false") + "}");
  }
  return ForPage("{\"text\":" + console::jsonString(game::WriteProgress(*reading.progress)) + "}");
}

int main() {
  console::WebMachine page;
  console::Console screen(page);
  console::UseConsole use(screen);
  // Nothing chosen in the settings: the plain game, and the store is never opened.
  const std::optional<console::PageChoices> choices = console::StoredChoices();
  std::optional<Drill> drill;
  try {
    if (!choices) {
      page.setLanguages(game::BuiltInWords(Direction::forward).languages);
      shell::RunProgram();
    } else {
      drill.emplace(*choices);
      page.setLanguages(drill->game.words.languages);
      shell::RunProgram(drill->game.words, drill->game.chooser());
    }
  } catch (const std::exception& error) {
    page.fail(error.what());
    return 1;
  }
  if (drill) drill->tell();
  return 0;
}

// KAVOR in a web browser: the program as it is, on the page's screen, keys and sound.
#include <emscripten/emscripten.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "learning/drill.h"
#include "learning/progress_format.h"
#include "learning/progress_store.h"
#include "shell/command_line.h"
#include "shell/program.h"
#include "shell/progress_report.h"
#include "vocabulary/word_list.h"
#include "web/browser_keys.h"
#include "web/browser_storage.h"
#include "web/json.h"
#include "web/page_choices.h"
#include "web/web_machine.h"

extern "C" void kavor_notice(const char* text);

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

// What the page reads of a list, as the terminal's --columns and --lesson ask it.
vocabulary::WordListRequest ListRequest(Direction direction, std::array<int, 2> columns,
                                        std::string lesson, std::string fileName) {
  vocabulary::WordListRequest request;
  request.direction = direction;
  const std::size_t longest = game::layout::LongestCentredWord();
  request.limits = {longest, longest};
  request.columns = columns;
  request.lesson = std::move(lesson);
  request.fileName = std::move(fileName);
  return request;
}

// The drill the stored choices ask for, as the terminal's options do; a choice out of the
// terminal's bounds (only a hand-made one can be) is left out.
void SetUp(learning::Drill& drill, const console::PageChoices& choices) {
  const Direction direction = DirectionOf(choices.reverse);
  std::string list = "built-in";
  if (choices.ownList) {
    std::optional<std::string> bytes;
    try {
      bytes = console::BrowserStorage().read("list");
    } catch (const console::StorageError&) {
    }
    vocabulary::WordListReading reading;
    if (bytes) {
      reading = vocabulary::ReadWordList(
          *bytes, ListRequest(direction, choices.columns, choices.lesson, choices.listName));
    }
    if (!bytes || reading.errorCount > 0) {
      kavor_notice(
          "De eigen woordenlijst kon niet worden gelezen: KAVOR speelt met de "
          "ingebouwde lijst.");
    } else {
      drill.drillOwnList(game::OwnWords(std::move(reading.pairs), std::move(reading.languages)));
      list = choices.listName;
    }
  }
  if (drill.plain()) drill.drill(game::BuiltInWords(direction));
  if (const std::optional<int> seconds = choices.answerSeconds;
      seconds && (*seconds == 0 || (*seconds >= shell::FewestAnswerSeconds &&
                                    *seconds <= shell::MostAnswerSeconds))) {
    drill.setAnswerSeconds(*seconds);
  }
  if (choices.learn) {
    const int newPerDay = choices.newPerDay.value_or(learning::NewPairsPerDay);
    auto storage = std::make_unique<console::BrowserStorage>();
    storage->noticeOnKeeping(
        learning::ProgressStore::AsideName("damaged", storage->today(), 1),
        "De bewaarde voortgang was beschadigd. Hij is apart bewaard en er is een nieuwe "
        "begonnen met wat ervan te lezen was.");
    drill.learn(
        std::move(storage), direction, list,
        newPerDay >= 0 && newPerDay <= shell::MostNewPerDay ? newPerDay : learning::NewPairsPerDay);
  }
}

// The progress's reason in Dutch: the line it names ("line N: ..."), as the learner finds
// it in the file.
std::string DutchReason(const std::string& error) {
  constexpr std::string_view Line = "line ";
  const std::size_t digits = error.find_first_not_of("0123456789", Line.size());
  if (error.starts_with(Line) && digits > Line.size() && digits != std::string::npos &&
      error[digits] == ':') {
    return "regel " + error.substr(Line.size(), digits - Line.size()) + " is niet te lezen";
  }
  return "het bestand is niet te lezen";
}

}  // namespace

// The page asks this of every key event, at once, to leave the browser what is its own.
extern "C" EMSCRIPTEN_KEEPALIVE int kavor_takes_key(const char* key, int held) {
  return console::browserKey(key, held).empty() ? 0 : 1;
}

// The settings dialog's questions, answered by the program's own reader and report. Plain
// calls, safe while the program sleeps; each gives JSON that the page frees.

// The largest list file that is read at all: the page reads no larger one.
extern "C" EMSCRIPTEN_KEEPALIVE double kavor_list_limit() {
  return static_cast<double>(vocabulary::MaxWordListBytes);
}

// What the dialog says of a list file `name` of `size` bytes, read from the columns (from
// 1; 0 and 0 for the first two) and the lesson asked: {"usable", "state", "errors"}, in
// Dutch, the errors with line and column and, where not all are shown, how many there are.
// Its bytes are read only when the size is within the limit.
extern "C" EMSCRIPTEN_KEEPALIVE char* kavor_read_list(const char* name, const char* bytes,
                                                      double size, int reverse, int shownColumn,
                                                      int answerColumn, const char* lesson) {
  if (size > static_cast<double>(vocabulary::MaxWordListBytes)) {
    return ForPage("{\"usable\":false,\"state\":" +
                   console::jsonString(std::string(name) + ": het bestand is groter dan " +
                                       std::to_string(vocabulary::MaxWordListBytes >> 20) +
                                       " MB en wordt niet gelezen.") +
                   ",\"errors\":[]}");
  }
  const auto reading = vocabulary::ReadWordList(
      std::string_view(bytes, static_cast<std::size_t>(size)),
      ListRequest(DirectionOf(reverse), {shownColumn, answerColumn}, lesson, name));
  if (reading.errorCount == 0) {
    return ForPage("{\"usable\":true,\"state\":" +
                   console::jsonString(std::string(name) + ": " +
                                       std::to_string(reading.pairs.size()) + " woordparen.") +
                   ",\"errors\":[]}");
  }
  std::string json = "{\"usable\":false,\"state\":" +
                     console::jsonString(std::string(name) + " kan niet worden gebruikt:") +
                     ",\"errorCount\":" + std::to_string(reading.errorCount) + ",\"errors\":[";
  for (std::size_t i = 0; i < reading.errors.size(); ++i) {
    const vocabulary::WordListError& error = reading.errors[i];
    const std::string text =
        error.kind == vocabulary::WordListError::kvtmlUnread
            ? "deze pagina leest geen KVTML-bestanden; bewaar de lijst als tekst, met een tab, "
              "';' of ',' tussen de kanten"
            : vocabulary::DescribeErrorInDutch(error);
    json +=
        (i ? "," : "") +
        console::jsonString(error.line == 0 ? text
                                            : "regel " + std::to_string(error.line) + ", kolom " +
                                                  std::to_string(error.column) + ": " + text);
  }
  if (const std::string count = vocabulary::DescribeErrorCountInDutch(reading); !count.empty()) {
    json += "," + console::jsonString(count);
  }
  return ForPage(json + "]}");
}

// The progress as the terminal's --stats shows it, for the list (the built-in one unless
// `ownList`, read from its columns and lesson) in the direction, with `newPerDay` new pairs
// a day, as the dialog shows it; or, in Dutch, why it cannot; none kept (a length below 0)
// is said so.
extern "C" EMSCRIPTEN_KEEPALIVE char* kavor_report(const char* progress, int progressLength,
                                                   const char* list, int listLength, int ownList,
                                                   int reverse, const char* listName,
                                                   int shownColumn, int answerColumn,
                                                   const char* lesson, int newPerDay) {
  if (progressLength < 0) return ForPage("{\"text\":\"Nog geen voortgang bewaard.\"}");
  learning::Progress kept;
  if (progressLength > 0) {
    learning::ProgressReading reading = learning::ReadProgress(
        std::string_view(progress, static_cast<std::size_t>(progressLength)));
    if (!reading.progress) {
      return ForPage("{\"text\":" +
                     console::jsonString("De bewaarde voortgang kan niet worden gelezen (" +
                                         DutchReason(reading.error) + ").") +
                     "}");
    }
    kept = std::move(*reading.progress);
  }
  const Direction direction = DirectionOf(reverse);
  std::vector<vocabulary::WordPair> pairs;
  if (ownList) {
    pairs = vocabulary::ReadWordList(
                std::string_view(list, static_cast<std::size_t>(listLength)),
                ListRequest(direction, {shownColumn, answerColumn}, lesson, listName))
                .pairs;
  } else {
    pairs = vocabulary::BuiltInPairs(direction);
  }
  return ForPage("{\"text\":" +
                 console::jsonString(
                     shell::ProgressReport(kept, pairs, direction, ownList ? listName : "built-in",
                                           console::BrowserStorage().today(), true, newPerDay)) +
                 "}");
}

// A progress file `name` as the terminal edition writes it, compacted; or, in Dutch, why
// it is none.
extern "C" EMSCRIPTEN_KEEPALIVE char* kavor_progress_file(const char* text, int length,
                                                          const char* name) {
  learning::ProgressReading reading =
      learning::ReadProgress(std::string_view(text, static_cast<std::size_t>(length)));
  if (!reading.progress) {
    const std::string why = reading.otherVersion
                                ? std::string(name) + " is geschreven door een nieuwere KAVOR."
                                : std::string(name) + " is geen voortgang van KAVOR (" +
                                      DutchReason(reading.error) + ").";
    return ForPage("{\"error\":" + console::jsonString(why) + "}");
  }
  return ForPage("{\"text\":" + console::jsonString(learning::WriteProgress(*reading.progress)) +
                 "}");
}

// The name under which the progress that a file replaces is kept, the `n`th of day `day`.
extern "C" EMSCRIPTEN_KEEPALIVE char* kavor_aside_name(int day, int n) {
  return ForPage(console::jsonString(learning::ProgressStore::AsideName("replaced", day, n)));
}

// How long a lock that another tab holds is waited for where waiting is asked, in
// milliseconds: at the start and the end of a run, and by the page's own work.
extern "C" EMSCRIPTEN_KEEPALIVE double kavor_lock_patience() {
  return console::LockPatienceSeconds * 1000;
}

// The settings' numbers as the terminal's options take them: the seconds to answer a word
// (0 for no limit) and the new pairs a day, each with its plain value.
extern "C" EMSCRIPTEN_KEEPALIVE char* kavor_choice_bounds() {
  return ForPage("{\"seconds\":[" + std::to_string(game::AnswerSeconds) + "," +
                 std::to_string(shell::FewestAnswerSeconds) + "," +
                 std::to_string(shell::MostAnswerSeconds) + "],\"newPerDay\":[" +
                 std::to_string(learning::NewPairsPerDay) + ",0," +
                 std::to_string(shell::MostNewPerDay) + "]}");
}

// The largest text the store holds, and so the largest progress file the page reads in.
extern "C" EMSCRIPTEN_KEEPALIVE double kavor_text_limit() {
  return static_cast<double>(console::MaxTextBytes);
}

int main() {
  console::WebMachine page;
  console::Console screen(page);
  console::UseConsole use(screen);
  // Nothing chosen in the settings: the plain game, and the store is never opened.
  const std::optional<console::PageChoices> choices = console::StoredChoices();
  learning::Drill drill;
  try {
    if (choices) SetUp(drill, *choices);
    // Told while the game goes on, as the menu tells it between games.
    if (drill.learning()) page.watchNote([&] { return shell::UnkeptNote(drill.unkeptAnswers()); });
    page.setLanguages(drill.plain() ? game::BuiltInWords(Direction::forward).languages
                                    : drill.words().languages);
    shell::RunProgram(drill);
  } catch (const std::exception& error) {
    page.fail(error.what());
    return 1;
  }
  // What still waits is written; a failure is told on the page by the store itself.
  drill.finish();
  return 0;
}

/*
 * Turns the program's arguments into an Options value, or into a one-line reason for refusing
 * them, and holds the text that --help prints. ParseCommandLine goes through the arguments once
 * from left to right, checking each value as it is met, and returns at the first one it refuses.
 * Rules about options that need or exclude each other are tested only after that pass, so the
 * order in which they were typed does not matter. ColumnsOf and Number do the strict reading of
 * numbers for it.
 */
#include "shell/command_line.h"

#include <charconv>
#include <string_view>

namespace shell {
namespace {

// "A,B": two different column numbers from 1.
std::optional<std::array<int, 2>> ColumnsOf(std::string_view text) {
  // Splits at the first comma only: "1,2,3" leaves "2,3" as the second part, which is refused
  // below because its number ends before the text does.
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  std::array<int, 2> columns{};
  const std::string_view parts[2] = {text.substr(0, comma), text.substr(comma + 1)};
  for (int i = 0; i < 2; ++i) {
    const std::string_view part = parts[i];
    // `last` is where the number stopped, so comparing it with the end refuses trailing characters
    // such as "2x". Leading spaces are not skipped either: "1, 2" is refused.
    const auto [last, error] = std::from_chars(part.data(), part.data() + part.size(), columns[i]);
    if (part.empty() || error != std::errc() || last != part.data() + part.size() ||
        columns[i] < 1 || columns[i] > 1000) {
      return std::nullopt;
    }
  }
  if (columns[0] == columns[1]) return std::nullopt;
  return columns;
}

// A whole number from `first` to `last` written in digits, or none.
std::optional<int> Number(std::string_view text, int first, int last) {
  // Six digits give at most 999999, so the sum below cannot overflow an int. The limit counts
  // characters, not value: "0000005" is refused although it means 5.
  if (text.empty() || text.size() > 6) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < first || value > last) return std::nullopt;
  return value;
}

}  // namespace

// The span must not include the program's name, as its first element is already read as an option.
// An empty span gives the default Options, the plain game.
std::variant<Options, std::string> ParseCommandLine(std::span<const char* const> arguments) {
  Options options;
  using Action = Options::Action;
  // --help, --version and --print-words answer alone.
  if (arguments.size() == 1) {
    const std::string_view only = arguments[0];
    // The comma operator sets the action first and then yields `options` as the value returned.
    if (only == "--help") return options.action = Action::help, options;
    if (only == "--version") return options.action = Action::version, options;
    if (only == "--print-words") return options.action = Action::printWords, options;
  }
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // Reached only when one of these stands among other arguments. One that follows an option
    // needing a value is taken as that value instead: in "--words --help" the file is named
    // "--help".
    if (argument == "--help" || argument == "--version" || argument == "--print-words") {
      return std::string("too many arguments");
    }
    if (argument == "--words" || argument == "-w") {
      // Appended, not "'" + ...: GCC 12 warns of an overlap there (-Wrestrict).
      if (i + 1 >= arguments.size()) return std::string("'").append(argument) + "' needs a file";
      if (options.wordsFile) return std::string("more than one word list");
      // The increment consumes the value, so the loop does not read it as an option of its own.
      // The text is copied into the Options.
      options.wordsFile = arguments[++i];
    } else if (argument.starts_with("--words=")) {
      if (options.wordsFile) return std::string("more than one word list");
      // 8 is the length of "--words="; the other forms with '=' cut off their own prefix in the
      // same way. An empty rest still counts as a given file and is refused after the loop.
      options.wordsFile = argument.substr(8);
    } else if (argument == "--columns" || argument.starts_with("--columns=")) {
      std::string_view value;
      if (argument == "--columns") {
        if (i + 1 >= arguments.size()) return std::string("'--columns' needs two columns");
        value = arguments[++i];
      } else {
        value = argument.substr(10);
      }
      const auto columns = ColumnsOf(value);
      if (!columns) {
        return "'--columns' needs two different column numbers such as 1,2, not '" +
               std::string(value) + "'";
      }
      // A repeated --columns replaces the earlier one, as with --lesson, --time and --new; only a
      // second word list is refused.
      options.columns = *columns;
    } else if (argument == "--lesson" || argument.starts_with("--lesson=")) {
      if (argument == "--lesson") {
        if (i + 1 >= arguments.size()) return std::string("'--lesson' needs a lesson's name");
        options.lesson = arguments[++i];
      } else {
        options.lesson = argument.substr(9);
      }
      // An empty name has to be refused because "" in Options stands for all lessons, and the
      // check after the loop reads it as no lesson given.
      if (options.lesson.empty()) return std::string("an empty lesson name");
    } else if (argument == "--reverse" || argument == "-r") {
      options.reverse = true;
    } else if (argument == "--learn" || argument == "-l") {
      options.learn = true;
    } else if (argument == "--stats") {
      // Unlike --help, this does not have to stand alone: the loop goes on, so --words, --reverse
      // and --new can accompany it.
      options.action = Action::stats;
    } else if (argument == "--time" || argument.starts_with("--time=")) {
      const bool apart = !argument.starts_with("--time=");
      if (apart && i + 1 >= arguments.size()) {
        return "'" + std::string(argument) + "' needs a number of seconds";
      }
      const std::string_view value = apart ? arguments[++i] : argument.substr(7);
      options.answerSeconds = Number(value, 0, MostAnswerSeconds);
      // Number lets through 0 to 600, so the gap from 1 to 4 is closed here: 3 is refused, while 0
      // stays valid as no limit. The empty result is tested first, before the value is read.
      if (!options.answerSeconds ||
          (*options.answerSeconds > 0 && *options.answerSeconds < FewestAnswerSeconds)) {
        return "--time takes 0 (no limit) or 5 to 600 seconds, not '" + std::string(value) + "'";
      }
    } else if (argument == "--new" || argument.starts_with("--new=")) {
      if (argument == "--new" && i + 1 >= arguments.size()) {
        return std::string("'--new' needs a number of pairs");
      }
      const std::string_view value = argument == "--new" ? arguments[++i] : argument.substr(6);
      options.newPerDay = Number(value, 0, MostNewPerDay);
      if (!options.newPerDay) {
        return "--new takes 0 to 1000 pairs a day, not '" + std::string(value) + "'";
      }
    } else {
      return "unknown argument '" + std::string(argument) + "'";
    }
  }
  if (options.wordsFile && options.wordsFile->empty()) return std::string("an empty file name");
  // A first column of 0 means that --columns was not given, since ColumnsOf accepts only numbers
  // from 1.
  if (!options.wordsFile && (options.columns[0] != 0 || !options.lesson.empty())) {
    return std::string("--columns and --lesson choose from a list: they need --words");
  }
  if (options.action == Action::stats && options.learn) {
    return std::string("--stats shows the progress and plays no game: no --learn with it");
  }
  // Tests whether a time was given, not its value, so "--time 0" is refused with --stats too. The
  // test of newPerDay below works alike for "--new 0".
  if (options.action == Action::stats && options.answerSeconds) {
    return std::string("--stats shows the progress and plays no game: no --time with it");
  }
  if (options.newPerDay && !options.learn && options.action != Action::stats) {
    return std::string("--new counts the new pairs of --learn: no --new without it");
  }
  return options;
}

// The limits and defaults in this text are written out by hand, as are the limits in the refusals
// above; a change to MostAnswerSeconds or its neighbours in the header does not reach them.
std::string HelpText() {
  return std::string(UsageLine) +
         "\nA German-to-Dutch vocabulary drill for a text terminal of at least 80x25.\n"
         "Without arguments it starts the full-screen drill of the built-in words.\n\n"
         "  -w, --words FILE  drill the pairs of FILE: UTF-8, one pair a line, the word\n"
         "                    shown and its answer separated by a tab, ';' or ','; a\n"
         "                    flash-card export, or a KVTML file (.kvtml)\n"
         "      --columns A,B the columns (from 1) of the word shown and of its answer;\n"
         "                    of a KVTML file, its languages (default: the first two)\n"
         "      --lesson NAME of a KVTML file, drill the words of that lesson only\n"
         "  -r, --reverse     show the second side, type the first (Dutch shown, German\n"
         "                    typed for the built-in words)\n"
         "      --time SECONDS\n"
         "                    the time to answer a word: 5 to 600 (45), 0 for none\n"
         "  -l, --learn       keep what you answer: each game is the day's work, the\n"
         "                    pairs due first, then new ones; what you miss comes back\n"
         "      --new N       at most N new pairs a day with --learn (20)\n"
         "      --stats       show the progress that --learn kept, and exit\n"
         "      --print-words write the built-in words as a list to start your own from\n"
         "      --help        show this help and exit\n"
         "      --version     show the version and exit\n\n"
         "See kavor(6) for how to play, the list format and where progress is kept.\n";
}

}  // namespace shell

#include "shell/command_line.h"

#include <string_view>

namespace shell {
namespace {

// A whole number from `first` to `last` written in digits, or none.
std::optional<int> Number(std::string_view text, int first, int last) {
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

std::variant<Options, std::string> ParseCommandLine(std::span<const char* const> arguments) {
  Options options;
  using Action = Options::Action;
  // --help, --version and --print-words answer alone.
  if (arguments.size() == 1) {
    const std::string_view only = arguments[0];
    if (only == "--help") return options.action = Action::help, options;
    if (only == "--version") return options.action = Action::version, options;
    if (only == "--print-words") return options.action = Action::printWords, options;
  }
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--help" || argument == "--version" || argument == "--print-words") {
      return std::string("too many arguments");
    }
    if (argument == "--words" || argument == "-w") {
      if (i + 1 >= arguments.size()) return "'" + std::string(argument) + "' needs a file";
      if (options.wordsFile) return std::string("more than one word list");
      options.wordsFile = arguments[++i];
    } else if (argument.starts_with("--words=")) {
      if (options.wordsFile) return std::string("more than one word list");
      options.wordsFile = argument.substr(8);
    } else if (argument == "--reverse" || argument == "-r") {
      options.reverse = true;
    } else if (argument == "--learn" || argument == "-l") {
      options.learn = true;
    } else if (argument == "--stats") {
      options.action = Action::stats;
    } else if (argument == "--time" || argument.starts_with("--time=")) {
      const bool apart = !argument.starts_with("--time=");
      if (apart && i + 1 >= arguments.size()) {
        return "'" + std::string(argument) + "' needs a number of seconds";
      }
      const std::string_view value = apart ? arguments[++i] : argument.substr(7);
      options.answerSeconds = Number(value, 0, MostAnswerSeconds);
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
  if (options.action == Action::stats && options.learn) {
    return std::string("--stats shows the progress and plays no game: no --learn with it");
  }
  if (options.action == Action::stats && options.answerSeconds) {
    return std::string("--stats shows the progress and plays no game: no --time with it");
  }
  if (options.newPerDay && !options.learn && options.action != Action::stats) {
    return std::string("--new counts the new pairs of --learn: no --new without it");
  }
  return options;
}

std::string HelpText() {
  return std::string(UsageLine) +
         "\nA German-to-Dutch vocabulary drill for a text terminal of at least 80x25.\n"
         "Without arguments it starts the full-screen drill of the built-in words.\n\n"
         "  -w, --words FILE  drill the pairs of FILE: UTF-8, one pair a line, the word\n"
         "                    shown and its answer separated by a tab, ';' or ','\n"
         "  -r, --reverse     show the second side, type the first (Dutch shown, German\n"
         "                    typed for the built-in words)\n"
         "      --time SECONDS  the time to answer a word: 5 to 600 (45), 0 for none\n"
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

#include "shell/command_line.h"

#include <string_view>

namespace shell {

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
      // Appended, not "'" + ...: GCC 12 warns of an overlap there (-Wrestrict).
      if (i + 1 >= arguments.size()) return std::string("'").append(argument) + "' needs a file";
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
    } else {
      return "unknown argument '" + std::string(argument) + "'";
    }
  }
  if (options.wordsFile && options.wordsFile->empty()) return std::string("an empty file name");
  if (options.action == Action::stats && options.learn) {
    return std::string("--stats shows the progress and plays no game: no --learn with it");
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
         "  -l, --learn       keep what you answer and bring back what you miss\n"
         "      --stats       show the progress that --learn kept, and exit\n"
         "      --print-words write the built-in words as a list to start your own from\n"
         "      --help        show this help and exit\n"
         "      --version     show the version and exit\n\n"
         "See kavor(6) for how to play, the list format and where progress is kept.\n";
}

}  // namespace shell

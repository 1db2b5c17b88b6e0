// The command line. Nothing at all is the plain game; every option is asked for.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>

namespace shell {

struct Options {
  enum class Action { play, help, version, printWords, stats } action = Action::play;
  std::optional<std::string> wordsFile;  // --words FILE, -w FILE
  bool reverse = false;                  // --reverse, -r
  bool learn = false;                    // --learn, -l
};

// Lines that fit an 80-column terminal, as --help's do.
inline constexpr std::string_view UsageLine =
    "Usage: kavor [--words FILE] [--reverse] [--learn | --stats]\n"
    "       kavor --print-words | --help | --version\n";

// The options, or why they are refused (without the program's name).
std::variant<Options, std::string> ParseCommandLine(std::span<const char* const> arguments);

// The answer to --help.
std::string HelpText();

}  // namespace shell

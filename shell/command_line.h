// The command line. Nothing at all is the plain game; every option is asked for.
#pragma once

#include <array>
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
  // --columns A,B: the list's columns (from 1) of its first and second side; 0 and 0 for
  // the first two.
  std::array<int, 2> columns{0, 0};
  std::string lesson;                // --lesson NAME, of a KVTML file; "" for all
  std::optional<int> answerSeconds;  // --time SECONDS: 0 for no limit
  std::optional<int> newPerDay;      // --new N
};

inline constexpr int FewestAnswerSeconds = 5;
inline constexpr int MostAnswerSeconds = 600;
inline constexpr int MostNewPerDay = 1000;

// Lines that fit an 80-column terminal, as --help's do.
inline constexpr std::string_view UsageLine =
    "Usage: kavor [--words FILE [--columns A,B] [--lesson NAME]] [--reverse]\n"
    "             [--time SECONDS] [--learn [--new N]]\n"
    "       kavor [--words FILE] [--reverse] [--new N] --stats\n"
    "       kavor --print-words | --help | --version\n";

// The options, or why they are refused (without the program's name).
std::variant<Options, std::string> ParseCommandLine(std::span<const char* const> arguments);

// The answer to --help.
std::string HelpText();

}  // namespace shell

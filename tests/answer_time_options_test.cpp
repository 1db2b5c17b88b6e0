// --time and --new on the command line: what each takes, and what is refused and why.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "shell/command_line.h"

namespace {

// Gives either the parsed options or the text of the refusal, so each test first asks which of the
// two it holds. The arguments start at the first option, without a program name.
std::variant<shell::Options, std::string> Parse(const std::vector<const char*>& arguments) {
  return shell::ParseCommandLine(arguments);
}

TEST(TimeAndNewOptions, TakeTheirNumbers) {
  struct Case {
    std::vector<const char*> arguments;
    // Empty means the option was not given, which differs from a given 0: "--time=0" expects 0,
    // "--learn" alone expects neither.
    std::optional<int> seconds, newPerDay;
  };
  // Both ends of each range are taken, as are both spellings, "--time 5" and "--time=0".
  // "--new=1000" may come before the "-l" it depends on.
  const Case cases[] = {
      {{"--time", "5"}, 5, {}},
      {{"--time", "600"}, 600, {}},
      {{"--time=0"}, 0, {}},
      {{"--time", "90", "-w", "les.txt"}, 90, {}},
      {{"--learn", "--new", "0"}, {}, 0},
      {{"--new=1000", "-l"}, {}, 1000},
      {{"--learn", "--new", "5", "--time", "30"}, 30, 5},
      {{"--stats", "--new", "10"}, {}, 10},
      {{"--learn"}, {}, {}},
  };
  for (const Case& c : cases) {
    const auto parsed = Parse(c.arguments);
    const auto* options = std::get_if<shell::Options>(&parsed);
    // Stops the test on a refusal, as the lines below dereference the pointer. The message is
    // built only on failure, when the variant does hold the string.
    ASSERT_TRUE(options) << c.arguments[0] << ": " << std::get<std::string>(parsed);
    EXPECT_EQ(options->answerSeconds, c.seconds) << c.arguments[0];
    EXPECT_EQ(options->newPerDay, c.newPerDay) << c.arguments[0];
  }
}

TEST(TimeAndNewOptions, RefuseWhatTheyCannotTake) {
  struct Case {
    std::vector<const char*> arguments;
    std::string reason;
  };
  // 4 and 601 lie just outside the range, and 99999999999 is too large for a 32-bit int. A missing
  // value and the empty one of "--time=" get different reasons.
  const Case cases[] = {
      {{"--time"}, "'--time' needs a number of seconds"},
      {{"--time", "4"}, "--time takes 0 (no limit) or 5 to 600 seconds, not '4'"},
      {{"--time", "601"}, "--time takes 0 (no limit) or 5 to 600 seconds, not '601'"},
      {{"--time", "-5"}, "--time takes 0 (no limit) or 5 to 600 seconds, not '-5'"},
      {{"--time=45s"}, "--time takes 0 (no limit) or 5 to 600 seconds, not '45s'"},
      {{"--time="}, "--time takes 0 (no limit) or 5 to 600 seconds, not ''"},
      {{"--time", "99999999999"},
       "--time takes 0 (no limit) or 5 to 600 seconds, not '99999999999'"},
      {{"--stats", "--time", "60"},
       "--stats shows the progress and plays no game: no --time with it"},
      {{"--learn", "--new"}, "'--new' needs a number of pairs"},
      {{"--learn", "--new", "1001"}, "--new takes 0 to 1000 pairs a day, not '1001'"},
      {{"--learn", "--new", "x"}, "--new takes 0 to 1000 pairs a day, not 'x'"},
      {{"--new", "5"}, "--new counts the new pairs of --learn: no --new without it"},
  };
  for (const Case& c : cases) {
    const auto parsed = Parse(c.arguments);
    const auto* reason = std::get_if<std::string>(&parsed);
    ASSERT_TRUE(reason) << c.reason;
    EXPECT_EQ(*reason, c.reason);
  }
}

TEST(TimeAndNewOptions, TheHelpFitsEightyColumns) {
  const std::string help = shell::HelpText();
  for (std::size_t at = 0; at < help.size();) {
    const std::size_t end = help.find('\n', at);
    // The newline is not counted: a line starting at 0 with its newline at 80 just fits, and the
    // next starts at 81. Width is measured in bytes.
    EXPECT_LE(end - at, 80u) << help.substr(at, end - at);
    at = end + 1;
  }
  for (const char* option : {"--time SECONDS", "--new N"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

}  // namespace

// The finished program's command line: --help and --version answer on standard output and
// end at once; anything else is refused with a usage line. None of them may start the drill,
// which without a terminal would end with status 1 and its own message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tests/file_text.h"
#include "tests/tmux_session.h"

namespace {

const std::string Kavor = KAVOR_BINARY;

struct Outcome {
  int status = -1;
  std::string out, err;
};

Outcome run(const std::string& arguments, const std::string& redirect = "") {
  // The process's own file: other runs of the suite may share the temporary folder.
  const std::string errFile =
      testing::TempDir() + "kavor-command-line-stderr-" + std::to_string(getpid());
  Outcome result;
  result.out = e2e::capture(
      Kavor + " " + arguments + " </dev/null 2>" + e2e::quote(errFile) + " " + redirect,
      &result.status);
  result.err = test_files::FileText(errFile);
  std::remove(errFile.c_str());
  return result;
}

const std::string UsageLine =
    "Usage: kavor [--words FILE [--columns A,B] [--lesson NAME]] [--reverse]\n"
    "             [--time SECONDS] [--learn [--new N]]\n"
    "       kavor [--words FILE] [--reverse] [--new N] --stats\n"
    "       kavor --print-words | --help | --version\n";

// Each line of `text` fits an 80-column terminal.
void ExpectNarrowLines(const std::string& text) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 80u) << line;
  }
}

TEST(CommandLine, VersionAndHelpAnswerOnStandardOutput) {
  const Outcome version = run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "kavor 1.0.0\n");
  EXPECT_EQ(version.err, "");

  const Outcome help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind(UsageLine, 0), 0u) << help.out;
  for (const char* option : {"--help", "--version", "kavor(6)"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option << " missing in\n" << help.out;
  }
  EXPECT_EQ(help.err, "");
  ExpectNarrowLines(help.out);
}

TEST(CommandLine, AnythingElseIsRefusedWithAUsageLine) {
  struct Case {
    std::string arguments, reason;
  };
  const Case cases[] = {
      {"-h", "unknown argument '-h'"},
      {"-V", "unknown argument '-V'"},
      {"--Version", "unknown argument '--Version'"},
      {"--help=yes", "unknown argument '--help=yes'"},
      {"''", "unknown argument ''"},
      {"play", "unknown argument 'play'"},
      {"--version --help", "too many arguments"},
      {"--help extra", "too many arguments"},
  };
  for (const Case& c : cases) {
    const Outcome refused = run(c.arguments);
    EXPECT_EQ(refused.status, 2) << c.arguments;
    EXPECT_EQ(refused.out, "") << c.arguments;
    EXPECT_EQ(refused.err, "kavor: " + c.reason + "\n" + UsageLine) << c.arguments;
    ExpectNarrowLines(refused.err);
  }
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenIsAnError) {
  const Outcome full = run("--version", ">/dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "kavor: cannot write to standard output\n");
}

}  // namespace

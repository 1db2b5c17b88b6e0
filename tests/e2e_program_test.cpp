// The finished program in a real terminal: start-up, the end of the run, signals, and
// what it does without a terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "tests/tmux_session.h"

namespace {

using e2e::TmuxSession;

const std::string Kavor = KAVOR_BINARY;

// Runs the program between two snapshots of the terminal's modes, then reports.
std::string wrapped(const TmuxSession& session, const std::string& environment = "") {
  // The inner shell writes its own pid and then execs the program, which keeps that pid, so a
  // signal sent to the number in this file reaches the program itself and not a shell around it.
  const std::string pidFile = (session.dir() / "pid").string();
  // The status goes into e at once because the mode comparison that follows would overwrite $?.
  // EXIT is echoed last, and the sleep keeps the pane alive so that its screen can still be read.
  return "printf 'BEFORE\\n'; s=$(stty -g); " + environment + " sh -c 'echo $$ > " + pidFile +
         "; exec " + Kavor +
         "'; e=$?; [ \"$s\" = \"$(stty -g)\" ] && echo MODES=same; "
         "echo EXIT=$e; sleep 600";
}

// The command needs the session's directory for its pid file, so the session first opens on a
// placeholder sleep, which respawn-pane -k then replaces with the real command.
struct Wrapped {
  explicit Wrapped(const std::string& environment = "") : session("sleep 600") {
    session.tmux("respawn-pane -k -t main " + e2e::quote(wrapped(session, environment)));
  }
  pid_t pid() const {
    std::ifstream in(session.dir() / "pid");
    // Stays 0 when the file is missing or empty, which callers must rule out before signalling.
    pid_t value = 0;
    in >> value;
    return value;
  }
  TmuxSession session;
};

void expectRestored(const TmuxSession& session, int status) {
  // MODES=same is echoed before EXIT=, so once this text shows, the single snapshot below holds
  // both results.
  ASSERT_TRUE(session.waitForText("EXIT=")) << session.screen();
  const std::string screen = session.screen();
  EXPECT_NE(screen.find("EXIT=" + std::to_string(status)), std::string::npos) << screen;
  EXPECT_NE(screen.find("MODES=same"), std::string::npos) << "terminal modes not restored\n"
                                                          << screen;
  // BEFORE was printed ahead of the program, so it shows again only once the alternate screen has
  // been left.
  EXPECT_NE(screen.find("BEFORE"), std::string::npos) << "the user's screen did not come back";
  EXPECT_EQ(session.pane("#{alternate_on}"), "0");
  EXPECT_EQ(session.pane("#{cursor_flag}"), "1") << "cursor left hidden";
}

TEST(EndToEnd, WithoutATerminalItSaysSoAndDrawsNothing) {
  // The process's own file, removed once read.
  const std::string errFile = testing::TempDir() + "kavor-stderr-" + std::to_string(getpid());
  int status = 0;
  const std::string out = e2e::capture(Kavor + " </dev/null 2>" + e2e::quote(errFile), &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, "") << "nothing may reach standard output";
  std::string line, rest;
  {
    std::ifstream err(errFile);
    std::getline(err, line);
    // Reading up to a NUL instead of a newline puts everything after the first line into rest,
    // further lines included.
    std::getline(err, rest, '\0');
  }
  std::remove(errFile.c_str());
  EXPECT_EQ(line.rfind("kavor: ", 0), 0u) << line;
  EXPECT_EQ(rest, "") << "one line only";
}

TEST(EndToEnd, StartsOnTheTitleScreenWithTheCursorHidden) {
  Wrapped run;
  ASSERT_TRUE(run.session.waitForText("Druk op een willekeurige toets")) << run.session.screen();
  const auto rows = run.session.rows();
  // rows counts from 0, so rows[9] below is the tenth row and needs at least ten.
  ASSERT_GE(rows.size(), 10u);
  EXPECT_EQ(rows[1].rfind("\u2593 \u2593 \u2593", 0), 0u) << rows[1];
  EXPECT_NE(rows[9].find("KAVOR"), std::string::npos) << rows[9];
  EXPECT_EQ(run.session.pane("#{alternate_on}"), "1");
  EXPECT_EQ(run.session.pane("#{cursor_flag}"), "0");
}

TEST(EndToEnd, LeavingWithNineRestoresTheTerminal) {
  Wrapped run;
  ASSERT_TRUE(run.session.waitForText("Druk op een willekeurige toets"));
  run.session.send("Space");
  ASSERT_TRUE(run.session.waitForText("HOOFDMENU")) << run.session.screen();
  run.session.send("9", true);
  expectRestored(run.session, 0);
}

TEST(EndToEnd, EndingSignalsRestoreTheTerminalAndExitWith128PlusTheSignal) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    Wrapped run;
    ASSERT_TRUE(run.session.waitForText("Druk op een willekeurige toets"));
    // kill with pid 0 would signal the test's own process group.
    ASSERT_GT(run.pid(), 0);
    kill(run.pid(), signal);
    // For example, SIGINT is 2, so 130 is expected; SIGTERM, 15, gives 143.
    expectRestored(run.session, 128 + signal);
  }
}

TEST(EndToEnd, CtrlCEndsTheProgramAsAnInterrupt) {
  Wrapped run;
  ASSERT_TRUE(run.session.waitForText("Druk op een willekeurige toets"));
  // Here the interrupt arrives as a key typed in the terminal, not through kill, yet the same
  // status 130 is expected.
  run.session.send("C-c");
  expectRestored(run.session, 128 + SIGINT);
}

TEST(EndToEnd, WithoutTermItSaysSoAndExitsWithOne) {
  // The prefix stands before the inner sh, so only that shell and the program lose TERM; the outer
  // shell keeps it.
  Wrapped run("env -u TERM");
  ASSERT_TRUE(run.session.waitForText("EXIT=")) << run.session.screen();
  const std::string screen = run.session.screen();
  EXPECT_NE(screen.find("EXIT=1"), std::string::npos) << screen;
  EXPECT_NE(screen.find("kavor: TERM"), std::string::npos) << screen;
}

}  // namespace

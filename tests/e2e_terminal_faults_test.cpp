// What happens around the program in a real terminal: resizing, suspending, crashes,
// plain locales, terminals without colour, unknown terminals.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <regex>

#include "game/game_layout.h"
#include "tests/tmux_session.h"

namespace {

using e2e::TmuxSession;

const std::string Kavor = KAVOR_BINARY;
const std::string TitlePrompt = "Druk op een willekeurige toets";

// The program under a shell that reports how it ended, with its pid in a file.
class ProgramRun {
 public:
  explicit ProgramRun(const std::string& environment = "", int columns = 80, int rows = 25)
      : session("sleep 600", columns, rows) {
    const std::string pidFile = (session.dir() / "pid").string();
    session.tmux("respawn-pane -k -t main " +
                 e2e::quote("s=$(stty -g); " + environment + " sh -c 'echo $$ > " + pidFile +
                            "; exec " + Kavor +
                            "'; e=$?; [ \"$s\" = \"$(stty -g)\" ] && "
                            "echo MODES=same; echo EXIT=$e; sleep 600"));
  }
  pid_t pid() const {
    std::ifstream in(session.dir() / "pid");
    pid_t value = 0;
    in >> value;
    return value;
  }
  std::string row(int n) const {
    const auto rows = session.rows();
    return n - 1 < static_cast<int>(rows.size()) ? rows[n - 1] : "";
  }
  TmuxSession session;
};

void expectRestored(const TmuxSession& session, int status) {
  ASSERT_TRUE(session.waitForText("EXIT=")) << session.screen();
  const std::string screen = session.screen();
  EXPECT_NE(screen.find("EXIT=" + std::to_string(status)), std::string::npos) << screen;
  EXPECT_NE(screen.find("MODES=same"), std::string::npos) << screen;
  EXPECT_EQ(session.pane("#{alternate_on}"), "0");
  EXPECT_EQ(session.pane("#{cursor_flag}"), "1");
}

TEST(EndToEndFaults, ASmallTerminalShowsANoticeAndTheScreenComesBackWhole) {
  ProgramRun run;
  ASSERT_TRUE(run.session.waitForText(TitlePrompt));
  const std::string title = run.session.screen();
  run.session.tmux("resize-window -t main -x 60 -y 20");
  ASSERT_TRUE(run.session.waitForText("te klein")) << run.session.screen();
  EXPECT_NE(run.session.screen().find("KAVOR heeft minstens 80"), std::string::npos);
  run.session.tmux("resize-window -t main -x 80 -y 25");
  ASSERT_TRUE(run.session.waitUntil([&] { return run.session.screen() == title; }))
      << run.session.screen();
}

// The learner cannot see the game behind the notice: it stands still as on Ctrl+Z.
TEST(EndToEndFaults, AGameStandsStillWhileTheTerminalIsTooSmall) {
  ProgramRun run;
  ASSERT_TRUE(run.session.waitForText(TitlePrompt));
  run.session.send("Space");
  ASSERT_TRUE(run.session.waitForText("HOOFDMENU"));
  run.session.send("1", true);
  ASSERT_TRUE(run.session.waitForText("Tijd"));
  run.session.tmux("resize-window -t main -x 70 -y 22");
  ASSERT_TRUE(run.session.waitForText("te klein"));
  run.session.send("x", true);  // typed while the notice shows: dropped
  std::this_thread::sleep_for(std::chrono::milliseconds(2200));
  run.session.tmux("resize-window -t main -x 80 -y 25");
  ASSERT_TRUE(run.session.waitForText("Tijd")) << run.session.screen();
  const std::string timeRow = run.row(game::layout::SecondsRow);
  std::smatch seconds;
  ASSERT_TRUE(std::regex_search(timeRow, seconds, std::regex(R"(Tijd\.+: +(\d+))"))) << timeRow;
  EXPECT_GE(std::stoi(seconds[1]), 44) << "the countdown ran on behind the notice";
  const std::string answerRow = run.row(game::layout::AnswerRow);
  EXPECT_EQ(answerRow.find("X"), std::string::npos) << answerRow;
}

TEST(EndToEndFaults, SuspendGivesTheTerminalBackAndResumeRepaints) {
  TmuxSession session("bash --norc --noprofile -i");
  ASSERT_TRUE(session.waitUntil([&] { return !session.screen().empty(); }));
  session.send(e2e::quote("PS1='$ '; " + Kavor), true);
  session.send("Enter");
  ASSERT_TRUE(session.waitForText(TitlePrompt)) << session.screen();
  session.send("C-z");
  ASSERT_TRUE(session.waitForText("Stopped")) << session.screen();
  EXPECT_EQ(session.pane("#{alternate_on}"), "0");
  EXPECT_EQ(session.pane("#{cursor_flag}"), "1");
  session.send("fg", true);
  session.send("Enter");
  ASSERT_TRUE(session.waitForText(TitlePrompt)) << session.screen();
  EXPECT_EQ(session.pane("#{alternate_on}"), "1");
  session.send("Space");
  ASSERT_TRUE(session.waitForText("HOOFDMENU")) << "keyboard dead after resume";
  session.send("9", true);
  ASSERT_TRUE(session.waitUntil([&] { return session.pane("#{alternate_on}") == "0"; }));
}

TEST(EndToEndFaults, FatalSignalsStillGiveTheTerminalBack) {
  for (int signal : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS}) {
    SCOPED_TRACE(strsignal(signal));
    ProgramRun run;
    ASSERT_TRUE(run.session.waitForText(TitlePrompt));
    kill(run.pid(), signal);
    expectRestored(run.session, 128 + signal);
  }
}

// tmux decodes UTF-8 whatever the locale: asked, it says so, and every letter shows.
TEST(EndToEndFaults, APlainLocaleOnATerminalThatDecodesUtf8ShowsEveryLetter) {
  ProgramRun run("LANG=C LC_ALL=C");
  ASSERT_TRUE(run.session.waitForText(TitlePrompt)) << run.session.screen();
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(run.row(row).find('?'), std::string::npos) << "row " << row << ": " << run.row(row);
  }
  EXPECT_NE(run.row(10).find("KAVOR"), std::string::npos);
  EXPECT_FALSE(run.row(2).empty()) << "the checker band is missing";
  EXPECT_NE(run.row(8).substr(14), std::string(51, ' ')) << "the box frame is missing";
  run.session.send("Space");
  ASSERT_TRUE(run.session.waitForText("HOOFDMENU"));
  run.session.send("2", true);
  ASSERT_TRUE(run.session.waitForText("INSTRUKTIES"));
  EXPECT_NE(run.row(12).find("uit \u00E9\u00E9n woord"), std::string::npos) << run.row(12);
}

void ExpectFieldVerdictAndTimeBoxInReverse(const std::string& environment);

TEST(EndToEndFaults, WithoutColourTheFieldVerdictAndTimeBoxStandOut) {
  for (const char* environment : {"TERM=vt100", "NO_COLOR=1"}) {
    SCOPED_TRACE(environment);
    ExpectFieldVerdictAndTimeBoxInReverse(environment);
  }
}

// Terminals without an alternate screen, in a plain locale: the frame drawn (in UTF-8, which
// tmux says it decodes), no padding shown, and at the end a cleared screen with the shell's
// output from the top.
TEST(EndToEndFaults, TerminalsWithoutAnAlternateScreenDrawLinesAndEndCleared) {
  for (const char* term : {"vt100", "vt220", "linux"}) {
    SCOPED_TRACE(term);
    ProgramRun run(std::string("TERM=") + term + " LANG=C LC_ALL=C");
    ASSERT_TRUE(run.session.waitForText(TitlePrompt)) << run.session.screen();
    const std::string title = run.session.screen();
    EXPECT_EQ(title.find("$<"), std::string::npos) << title;
    EXPECT_NE(title.find("\u2554"), std::string::npos) << "no frame:\n" << title;
    run.session.send("Space");
    ASSERT_TRUE(run.session.waitForText("HOOFDMENU"));
    run.session.send("9", true);
    ASSERT_TRUE(run.session.waitForText("EXIT=")) << run.session.screen();
    EXPECT_EQ(run.row(1), "MODES=same") << run.session.screen();
    EXPECT_EQ(run.row(2), "EXIT=0");
    for (int row = 3; row <= 25; ++row) EXPECT_EQ(run.row(row), "") << "row " << row;
  }
}

void ExpectFieldVerdictAndTimeBoxInReverse(const std::string& environment) {
  ProgramRun run(environment);
  ASSERT_TRUE(run.session.waitForText(TitlePrompt)) << run.session.screen();
  run.session.send("Space");
  ASSERT_TRUE(run.session.waitForText("HOOFDMENU"));
  run.session.send("1", true);
  ASSERT_TRUE(run.session.waitForText("Tijd"));
  run.session.send("Enter");
  ASSERT_TRUE(run.session.waitForText("FOUT")) << run.session.screen();
  std::vector<std::string> coloured;
  std::istringstream in(run.session.screenWithColours());
  for (std::string line; std::getline(in, line);) coloured.push_back(line);
  ASSERT_GE(coloured.size(), 21u);
  const std::regex reverse("\x1b\\[[0-9;]*7[0-9;]*m");
  EXPECT_TRUE(std::regex_search(coloured[12], reverse)) << "answer field: " << coloured[12];
  EXPECT_TRUE(std::regex_search(coloured[17], reverse)) << "time box: " << coloured[17];
  EXPECT_TRUE(std::regex_search(coloured[20], reverse)) << "verdict: " << coloured[20];
}

// A stack limit far beyond memory makes every new thread fail to start, the sound's too.
TEST(EndToEndFaults, SoundThatCannotStartLeavesTheProgramRunning) {
  ProgramRun run("ulimit -s 1000000000;");
  ASSERT_TRUE(run.session.waitForText(TitlePrompt)) << run.session.screen();
  run.session.send("Space");
  ASSERT_TRUE(run.session.waitForText("HOOFDMENU")) << run.session.screen();
  run.session.send("2", true);
  ASSERT_TRUE(run.session.waitForText("INSTRUKTIES")) << run.session.screen();
  run.session.send("x", true);  // refused with a beep, which is now the bell
  run.session.send("Escape");
  ASSERT_TRUE(run.session.waitForText("HOOFDMENU")) << run.session.screen();
  run.session.send("9", true);
  expectRestored(run.session, 0);
  EXPECT_EQ(run.session.screen().find("Resource"), std::string::npos) << run.session.screen();
}

TEST(EndToEndFaults, AnUnknownTerminalTypeIsRefusedBeforeAnythingIsDrawn) {
  ProgramRun run("TERM=no-such-terminal");
  ASSERT_TRUE(run.session.waitForText("EXIT=")) << run.session.screen();
  const std::string screen = run.session.screen();
  EXPECT_NE(screen.find("EXIT=1"), std::string::npos) << screen;
  EXPECT_NE(screen.find("kavor: unknown terminal type 'no-such-terminal'"), std::string::npos)
      << screen;
  EXPECT_EQ(run.session.pane("#{alternate_on}"), "0");
}

}  // namespace

// What happens around the program in a real terminal: resizing, suspending, crashes,
// plain locales, terminals without colour, unknown terminals; and the faults of a shared
// server (signals, failing and full terminals, floods, short limits, crafted terminal
// entries), each of which must leave the terminal whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>

#include "console/console.h"
#include "game/game_layout.h"
#include "terminal/terminal_description.h"
#include "tests/file_text.h"
#include "tests/program_on_pty.h"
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

// ---- Faults of a shared server, on a pseudo-terminal of the test's own ----

using e2e::ProgramOnPty;
using e2e::PtyLaunch;
using Clock = std::chrono::steady_clock;

// A folder of the test's own: crafted terminal entries (compiled with tic), standard error.
class FaultFolder {
 public:
  FaultFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("kavor-faults-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~FaultFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  // The entry `name`, xterm-256color with `changes`, in this folder's TERMINFO.
  void compileEntry(const std::string& name, const std::string& changes) const {
    const std::string source = *this / (name + ".src");
    std::ofstream(source) << name << "|crafted for a test,\n\t" << changes
                          << "\n\tuse=xterm-256color,\n";
    int status = -1;
    e2e::capture(
        "tic -x -o " + e2e::quote(*this / "terminfo") + " " + e2e::quote(source) + " 2>/dev/null",
        &status);
    ASSERT_EQ(status, 0) << "tic refused " << name;
  }
  std::string text(const std::string& name) const { return test_files::FileText(*this / name); }

 private:
  std::filesystem::path path_;
};

// How a fault case must end.
struct Ending {
  int status;
  std::string message = {};  // on standard error (the terminal, or the "stderr" file); "": none
  double seconds = 1;        // from the fault to the end, at most
  // The alternate screen left and the keyboard enhancement popped; not where the terminal
  // cannot be written at all.
  bool screenGivenBack = true;
  bool tookOver = true;  // false: refused before taking the terminal over
};

struct FaultCase {
  std::string what;
  std::function<void(PtyLaunch&, const FaultFolder&)> setUp = {};
  // Does the damage once the title shows (the keyboard enhancement pushed), and returns when
  // the program was asked to end; without `waitsForTitle`, at once.
  std::function<Clock::time_point(ProgramOnPty&)> fault = {};
  Ending ending = {0};
  bool waitsForTitle = true;
  bool readsToTheEnd = true;  // false: nobody reads the terminal while the program ends
  // The terminal answers the keyboard query as one with the enhancement does. Not where
  // the case counts the writes: the answer may come before or after the title.
  bool enhancesKeyboard = true;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.what;
}

Clock::time_point Signal(ProgramOnPty& program, int signal) {
  const Clock::time_point now = Clock::now();
  kill(program.pid(), signal);
  return now;
}

// Under strace, which makes the terminal's calls fail as `injection` says; its own report
// goes nowhere and standard error to a file, which strace leaves alone.
std::function<void(PtyLaunch&, const FaultFolder&)> Injecting(const std::string& injection) {
  return [injection](PtyLaunch& launch, const FaultFolder& folder) {
    launch.wrapper = {"strace", "-qq", "-o", "/dev/null", "-P", "{tty}", "-e", injection};
    const std::string errors = folder / "stderr";
    launch.inChild = [errors] {
      const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, STDERR_FILENO);
    };
  };
}

[[maybe_unused]] std::function<void(PtyLaunch&, const FaultFolder&)> Limited(int resource,
                                                                             rlim_t value) {
  return [resource, value](PtyLaunch& launch, const FaultFolder&) {
    launch.inChild = [resource, value] {
      const rlimit limit{value, value};
      setrlimit(resource, &limit);
    };
  };
}

// The terminal opened one way only as standard input or output (kavor 0>/dev/tty).
std::function<void(PtyLaunch&, const FaultFolder&)> OneWay(int fd, int mode) {
  return [fd, mode](PtyLaunch& launch, const FaultFolder&) {
    launch.inChild = [fd, mode] {
      const int terminal = open(ttyname(STDERR_FILENO), mode);
      dup2(terminal, fd);
    };
  };
}

std::function<void(PtyLaunch&, const FaultFolder&)> WithEntry(const std::string& name,
                                                              const std::string& changes) {
  return [name, changes](PtyLaunch& launch, const FaultFolder& folder) {
    folder.compileEntry(name, changes);
    launch.environment = {"TERMINFO=" + folder / "terminfo", "TERM=" + name};
  };
}

// Every descriptor in use when the terminal's entry is opened: each open the program makes
// then fails (the libraries it loads are open by then), which strace stands for.
std::function<void(PtyLaunch&, const FaultFolder&)> NoDescriptorForTheEntry() {
  return [](PtyLaunch& launch, const FaultFolder& folder) {
    const std::string name = "kavor-plain";
    WithEntry(name, "")(launch, folder);
    Injecting("inject=openat:error=EMFILE")(launch, folder);
    const std::string entry = folder / ("terminfo/" + name.substr(0, 1) + "/" + name);
    launch.wrapper.insert(launch.wrapper.end() - 2, {"-P", entry, "-P", "/dev/null"});
  };
}

std::function<void(PtyLaunch&, const FaultFolder&)> WithEnvironment(const std::string& variable) {
  return [variable](PtyLaunch& launch, const FaultFolder&) { launch.environment = {variable}; };
}

// The program's resident size in bytes, from /proc.
std::size_t ResidentSize(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  }
  return 0;
}

// The program waits for the terminal to take its output, not for a key.
bool WaitsToWrite(pid_t pid) {
#if defined(SYS_poll)
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long call = -1;
  in >> call;
  return call == SYS_write || call == SYS_poll;
#else
  (void)pid;
  return true;
#endif
}

// Nobody reads while every resize redraws the whole screen: the terminal fills up.
Clock::time_point BlockTheTerminalThenSignal(ProgramOnPty& program, int signal) {
  for (int i = 0; i < 60 && !WaitsToWrite(program.pid()); ++i) {
    program.resize(25 + i % 2, 80);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(WaitsToWrite(program.pid())) << "the terminal never filled up";
  return Signal(program, signal);
}

std::size_t PasteLimit() {
#if defined(__SANITIZE_ADDRESS__)
  return 64u << 20;  // the sanitizer's own shadow memory comes on top
#else
  return 16u << 20;
#endif
}

Clock::time_point PasteTenMebibytesThenSignal(ProgramOnPty& program) {
  program.type(" ");
  EXPECT_TRUE(program.waitForOutput("HOOFDMENU"));
  const std::string paste(10u << 20, 'x');
  std::size_t typed = 0;
  const Clock::time_point until = Clock::now() + std::chrono::seconds(3);
  while (typed < paste.size() && Clock::now() < until) {
    typed += program.typeWhatFits(std::string_view(paste).substr(typed, 1 << 16));
    program.pumpUntil([] { return false; }, 0.005);
  }
  const std::size_t resident = ResidentSize(program.pid());
  std::cout << "[ PASTE    ] " << typed << " bytes taken of 10 MiB in 3 s; resident size "
            << resident / 1024 << " KiB\n";
  EXPECT_LT(resident, PasteLimit());
  return Signal(program, SIGTERM);
}

Clock::time_point FloodWithResizeSignals(ProgramOnPty& program) {
  program.type("\x1b[27u");
  EXPECT_TRUE(program.waitForOutput("HOOFDMENU"));
  program.pumpUntil([] { return false; }, 0.2);
  const std::size_t before = program.output.size();
  for (int i = 0; i < 2000; ++i) kill(program.pid(), SIGWINCH);
  program.pumpUntil([] { return false; }, 0.5);
  const std::size_t written = program.output.size() - before;
  std::cout << "[ SIGWINCH ] 2000 without a new size: " << written << " bytes written\n";
  EXPECT_LT(written, 1000u) << "repainted without a new size";
  program.type("9");
  return Clock::now();
}

// Signals that must not end a game; then the game goes on, and ends as it should.
Clock::time_point HarmlessSignalsThenNine(ProgramOnPty& program) {
  for (int signal : {SIGPIPE, SIGCHLD, SIGURG, SIGWINCH}) kill(program.pid(), signal);
  program.type("\x1b[27u");  // Esc, as the enhanced keyboard sends it: past the title
  EXPECT_TRUE(program.waitForOutput("HOOFDMENU")) << "the program stopped answering";
  program.type("9");
  return Clock::now();
}

Clock::time_point EscapeFromTheInstructions(ProgramOnPty& program) {
  program.type(" ");
  EXPECT_TRUE(program.waitForOutput("HOOFDMENU"));
  program.type("2");
  EXPECT_TRUE(program.waitForOutput("INSTRUKTIES"));
  const std::size_t shown = program.output.size();
  program.type("\x1b");  // a lone Esc byte: it acts once the Esc delay is over
  EXPECT_TRUE(program.pumpUntil(
      [&] { return program.output.find("HOOFDMENU", shown) != std::string::npos; }, 3))
      << "Esc never acted";
  program.type("9");
  return Clock::now();
}

// More bytes than the key queue has room for that make no key at all (stray UTF-8
// continuation bytes): the key after them still comes through.
Clock::time_point BytesThatMakeNoKeyThenAKey(ProgramOnPty& program) {
  program.type(std::string(256, '\x80'));
  program.pumpUntil([] { return false; }, 0.2);
  program.type(" ");
  EXPECT_TRUE(program.waitForOutput("HOOFDMENU", 3)) << "the key after them was not read";
  program.type("9");
  return Clock::now();
}

Clock::time_point TypeAKey(ProgramOnPty& program) {
  program.type(" ");
  return Clock::now();
}

// A beep in the menu opens the sound device: with no descriptors to spare, nothing of the
// sound libraries may reach the screen.
[[maybe_unused]] Clock::time_point BeepInTheMenuThenNine(ProgramOnPty& program) {
  program.type("\x1b[27u");
  EXPECT_TRUE(program.waitForOutput("HOOFDMENU"));
  const std::size_t shown = program.output.size();
  program.type("x");
  program.pumpUntil([] { return false; }, 1.5);
  const std::string after = program.output.substr(shown);
  for (const char* foreign : {"descriptor", "ERROR", "rror", "ssertion"}) {
    EXPECT_EQ(after.find(foreign), std::string::npos) << "on the screen: " << after;
  }
  program.type("9");
  return Clock::now();
}

const std::string TwentyFourKilobytes = [] {
  std::string text;
  while (text.size() < 24000) text += "\\E[m";
  return text;
}();

std::vector<FaultCase> FaultCases() {
  std::vector<FaultCase> cases;
  // Every signal whose default ends the process: the status of that signal.
  for (int signal :
       {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGPROF, SIGVTALRM, SIGXCPU,
        SIGXFSZ, SIGIO, SIGPWR, SIGSTKFLT, SIGSYS, SIGTRAP, SIGRTMIN, SIGRTMIN + 7, SIGRTMAX}) {
    cases.push_back(
        {.what = std::string("signal ") + std::to_string(signal) + " (" + strsignal(signal) + ")",
         .fault = [signal](ProgramOnPty& p) { return Signal(p, signal); },
         .ending = {128 + signal}});
  }
  cases.push_back({.what = "SIGPIPE, SIGCHLD, SIGURG, SIGWINCH do not end a game",
                   .fault = HarmlessSignalsThenNine});
  // A terminal that nobody reads, its output blocked.
  for (int signal : {SIGTERM, SIGHUP}) {
    cases.push_back(
        {.what = std::string("a blocked terminal, then ") + strsignal(signal),
         .fault = [signal](ProgramOnPty& p) { return BlockTheTerminalThenSignal(p, signal); },
         .ending = {128 + signal},
         .readsToTheEnd = false});
  }
  // Failing reads and writes: the end of a hang-up, with a message.
  const auto gone = [](const std::string& message) {
    return Ending{.status = 128 + SIGHUP, .message = message};
  };
  // Writes are counted: the take-over, the empty screen, the title, then the menu that a key brings
  // fails.
  const auto failingWrite = [&](const std::string& what, const std::string& injection,
                                const Ending& ending) {
    cases.push_back({.what = what,
                     .setUp = Injecting(injection),
                     .fault = TypeAKey,
                     .ending = ending,
                     .enhancesKeyboard = false});
  };
  failingWrite("one write fails with EIO", "inject=write:error=EIO:when=4",
               gone("kavor: cannot write to the terminal: Input/output error"));
  failingWrite("one write fails with EBADF", "inject=write:error=EBADF:when=4",
               gone("kavor: cannot write to the terminal: Bad file descriptor"));
  failingWrite("one write fails with EPIPE", "inject=write:error=EPIPE:when=4",
               gone("kavor: cannot write to the terminal: Broken pipe"));
  Ending unwritable = gone("kavor: cannot write to the terminal: Input/output error");
  unwritable.screenGivenBack = false;
  failingWrite("every write fails with EIO", "inject=write:error=EIO:when=4+", unwritable);
  for (const auto& [error, text] :
       {std::pair{"EIO", "Input/output error"}, std::pair{"EBADF", "Bad file descriptor"},
        std::pair{"EPIPE", "Broken pipe"}}) {
    cases.push_back({.what = std::string("every read fails with ") + error,
                     .setUp = Injecting(std::string("inject=read:error=") + error),
                     .ending = gone(std::string("kavor: cannot read from the terminal: ") + text),
                     .waitsForTitle = false});
  }
  cases.push_back({.what = "every read fails with EINTR, then SIGTERM",
                   .setUp = Injecting("inject=read:error=EINTR"),
                   .fault = [](ProgramOnPty& p) { return Signal(p, SIGTERM); },
                   .ending = {128 + SIGTERM},
                   .enhancesKeyboard = false});  // no key is ever read
  cases.push_back(
      {.what = "every ppoll fails with ENOMEM",
       .setUp = Injecting("inject=ppoll:error=ENOMEM"),
       .fault = [](ProgramOnPty&) { return Clock::now(); },
       .ending = {.status = 1,
                  .message = "kavor: cannot wait for the terminal: Cannot allocate memory",
                  .seconds = 5},
       .enhancesKeyboard = false});
  const Ending refused = {.status = 1, .tookOver = false};
  Ending writeOnly = refused, readOnly = refused;
  writeOnly.message = "kavor: standard input is a terminal opened for writing only";
  readOnly.message = "kavor: standard output is a terminal opened for reading only";
  cases.push_back({.what = "kavor 0>/dev/tty",
                   .setUp = OneWay(STDIN_FILENO, O_WRONLY),
                   .ending = writeOnly,
                   .waitsForTitle = false});
  cases.push_back({.what = "kavor 1</dev/tty",
                   .setUp = OneWay(STDOUT_FILENO, O_RDONLY),
                   .ending = readOnly,
                   .waitsForTitle = false});
  // Floods.
  cases.push_back({.what = "a paste of 10 MiB in the menu, then SIGTERM",
                   .fault = PasteTenMebibytesThenSignal,
                   .ending = {128 + SIGTERM}});
  cases.push_back({.what = "2000 SIGWINCH without a new size", .fault = FloodWithResizeSignals});
  cases.push_back(
      {.what = "256 bytes that make no key, then a key", .fault = BytesThatMakeNoKeyThenAKey});
  // Short limits.
#if !defined(__SANITIZE_ADDRESS__)
  // Not in the sanitizer build: its checks of memory need descriptors of their own.
  cases.push_back({.what = "ulimit -n 6, and a beep",
                   .setUp = Limited(RLIMIT_NOFILE, 6),
                   .fault = BeepInTheMenuThenNine});
#endif
  Ending noDescriptor = refused;
  noDescriptor.message =
      "kavor: cannot open the description of the terminal 'kavor-plain': Too many open files";
  cases.push_back({.what = "no descriptor left for the terminal's entry",
                   .setUp = NoDescriptorForTheEntry(),
                   .ending = noDescriptor,
                   .waitsForTitle = false});
  // Crafted terminal entries and environments.
  cases.push_back({.what = "cup padded with $<99999/>, then SIGTERM",
                   .setUp = WithEntry("kavor-padded-cup", "cup=\\E[%i%p1%d;%p2%dH$<99999/>,"),
                   .fault = [](ProgramOnPty& p) { return Signal(p, SIGTERM); },
                   .ending = {128 + SIGTERM}});
  cases.push_back({.what = "clear padded with $<99999> at pb#9600, then SIGTERM",
                   .setUp = WithEntry("kavor-padded-clear", "clear=\\E[H\\E[2J$<99999>, pb#9600,"),
                   .fault = [](ProgramOnPty& p) { return Signal(p, SIGTERM); },
                   .ending = {128 + SIGTERM}});
  Ending textParameter = refused;
  textParameter.message =
      "kavor: the description of the terminal 'kavor-text-cup' is unusable: its cup takes text "
      "where a number belongs";
  cases.push_back({.what = "cup=\\E[%p1%s;%p2%sH",
                   .setUp = WithEntry("kavor-text-cup", "cup=\\E[%p1%s;%p2%sH,"),
                   .ending = textParameter,
                   .waitsForTitle = false});
  cases.push_back({.what = "a 24 KB sgr0, then SIGSEGV",
                   .setUp = WithEntry("kavor-long-sgr0", "sgr0=" + TwentyFourKilobytes + ","),
                   .fault = [](ProgramOnPty& p) { return Signal(p, SIGSEGV); },
                   .ending = {.status = 128 + SIGSEGV, .seconds = 3}});
  Ending escapedTerm = refused;
  escapedTerm.message = "kavor: unknown terminal type '\\e]0;x\\x07\\e[2J' (TERM)";
  cases.push_back({.what = "TERM with control characters",
                   .setUp = WithEnvironment("TERM=\x1b]0;x\a\x1b[2J"),
                   .ending = escapedTerm,
                   .waitsForTitle = false});
  cases.push_back({.what = "ESCDELAY=99999999999",
                   .setUp = WithEnvironment("ESCDELAY=99999999999"),
                   .fault = EscapeFromTheInstructions,
                   .enhancesKeyboard = false});  // where an Esc is a byte of its own
  return cases;
}

// Whether `program` is an executable file in a folder of PATH.
bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

void RunFaultCase(const FaultCase& c) {
  SCOPED_TRACE(c.what);
  const FaultFolder folder;
  PtyLaunch launch;
  if (c.setUp) c.setUp(launch, folder);
  if (!launch.wrapper.empty() && !OnPath(launch.wrapper.front())) {
    GTEST_SKIP() << "the failing calls are injected by " << launch.wrapper.front()
                 << ", which is not installed (scripts/setup test installs it)";
  }
  ProgramOnPty program = ProgramOnPty::started(launch);
  Clock::time_point asked = Clock::now();
  if (c.waitsForTitle) {
    ASSERT_TRUE(program.waitForOutput(console::KeyboardEnhancementQuery));
    if (c.enhancesKeyboard) {
      program.type("\x1b[?0u");
      ASSERT_TRUE(program.waitForOutput(console::KeyboardEnhancementPush));
    }
    ASSERT_TRUE(program.waitForOutput(TitlePrompt)) << program.emulator.rowText(16);
    asked = c.fault(program);
  }
  const int status = program.exitStatus(10, c.readsToTheEnd);
  const double seconds = std::chrono::duration<double>(program.ended - asked).count();
  if (status < 0) {
    std::cout << "[ FAULT    ] " << c.what << ": did not end within 10 s\n";
  } else {
    std::cout << "[ FAULT    ] " << c.what << ": status " << status << " after "
              << static_cast<int>(seconds * 1000) << " ms\n";
  }
  if (!c.readsToTheEnd) program.exitStatus();  // what it wrote at last
  EXPECT_EQ(status, c.ending.status);
  EXPECT_LE(seconds, c.ending.seconds);
  EXPECT_TRUE(program.modesRestored()) << "the terminal's modes were not given back";
  if (!c.ending.tookOver) {
    EXPECT_EQ(program.output.find("\x1b[?1049h"), std::string::npos) << "took the terminal over";
  } else if (c.ending.screenGivenBack) {
    EXPECT_FALSE(program.emulator.alternateScreen) << "left on the alternate screen";
    EXPECT_TRUE(program.emulator.cursorVisible) << "left the cursor hidden";
    EXPECT_EQ(program.keyboardStack(), 0) << "left the keyboard enhancement pushed";
  }
  if (!c.ending.message.empty()) {
    const std::string said = program.output + folder.text("stderr");
    EXPECT_NE(said.find(c.ending.message), std::string::npos) << "said: " << said;
  }
}

// Crafted entries loaded for a real terminal (a pseudo-terminal at 38400 baud, where
// padding becomes pad characters): long padding is dropped, short padding kept, and a
// parameter used as text refused, whatever printf flags or literal percent signs surround it.
TEST(TerminalEntries, LongPaddingIsDroppedAndTextParametersAreRefused) {
  enum class Outcome { noPadding, padding, refused };
  using enum Outcome;
  struct Case {
    const char* changes;
    Outcome outcome;  // of cup's bytes
  } const cases[] = {
      // xterm's entry has no pad character (npc): there any padding would be a sleep.
      {"cup=\\E[%i%p1%d;%p2%dH$<99999/>,", noPadding},
      {"cup=\\E[%i%p1%d;%p2%dH$<5/>,", noPadding},
      // With one, the pad characters of up to 50 ms at 38400 baud.
      {"npc@, cup=\\E[%i%p1%d;%p2%dH$<99999/>,", noPadding},
      {"npc@, cup=\\E[%i%p1%d;%p2%dH$<51>,", noPadding},
      {"npc@, cup=\\E[%i%p1%d;%p2%dH$<5/>,", padding},
      {"npc@, cup=\\E[%i%p1%d;%p2%dH$<2.5*/>,", padding},
      {"cup=\\E[%p1%s;%p2%sH,", refused},
      {"setaf=\\E[%p1%:-3sm,", refused},
      {"setab=\\E[%p1%lm,", refused},
      {"setab=\\E[4%p1%dm%%s,", noPadding},    // a literal "%s"
      {"setaf=\\E[%p1%{8}%-%dm,", noPadding},  // "%-" subtracts
  };
  const FaultFolder folder;
  setenv("TERMINFO", (folder / "terminfo").c_str(), 1);
  int master = -1, terminal = -1;
  ASSERT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changes);
    const std::string name = "kavor-crafted-" + std::to_string(++number);
    folder.compileEntry(name, c.changes);
    try {
      const console::TerminalDescription description =
          console::TerminalDescription::load(name.c_str(), terminal, {});
      const std::string move = description.capabilities().moveTo(2, 3);
      const auto pads = std::count(move.begin(), move.end(), '\0');
      EXPECT_EQ(pads > 0 ? padding : noPadding, c.outcome) << pads << " pad characters";
    } catch (const console::ConsoleError& error) {
      EXPECT_EQ(c.outcome, refused) << error.what();
      EXPECT_NE(std::string(error.what()).find("takes text where a number belongs"),
                std::string::npos)
          << error.what();
    }
  }
  close(master);
  close(terminal);
  unsetenv("TERMINFO");
}

// One row each: the program ends (or holds) with the terminal whole.
class FaultOfASharedServer : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultOfASharedServer, LeavesTheTerminalWhole) {
  RunFaultCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(EndToEndFaults, FaultOfASharedServer, testing::ValuesIn(FaultCases()),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                           std::string name;
                           for (char c : info.param.what) {
                             if (std::isalnum(static_cast<unsigned char>(c)))
                               name += c;
                             else if (!name.empty() && name.back() != '_')
                               name += '_';
                           }
                           while (!name.empty() && name.back() == '_') name.pop_back();
                           return std::to_string(info.index) + "_" + name;
                         });

}  // namespace

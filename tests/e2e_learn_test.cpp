// The finished program with the learner's own list and --learn, in a real terminal:
// refusals before the screen is taken over, progress that survives SIGKILL at any moment,
// two programs at once, a store that cannot be written or holds a damaged file, and
// --stats against a fixture.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "learning/progress_format.h"
#include "tests/file_text.h"
#include "tests/progress_fixture.h"
#include "tests/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using e2e::quote;
using e2e::TmuxSession;

const std::string Kavor = KAVOR_BINARY;

using test_files::FileText;

// A folder of the test's own, removed at the end.
struct Folder {
  // Declared first in the tests and fixtures that use it, so that it is destroyed last, after the
  // programs and files inside it.
  fs::path path;
  explicit Folder(const std::string& name)
      : path(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    // The process number keeps parallel runs apart, but numbers are reused, so leftovers of an
    // earlier process go first.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  // The error_code form does not report a failed removal by throwing, which in a destructor would
  // end the whole test program.
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

// Every answer the progress holds, or -1 when it does not read back whole.
int AnswersIn(const fs::path& state) {
  const fs::path file = state / "kavor" / "progress";
  if (!fs::exists(file)) return 0;
  const learning::ProgressReading reading = learning::ReadProgress(FileText(file));
  if (!reading.progress) return -1;
  int answers = 0;
  for (const auto& [number, record] : reading.progress->games) answers += record.words;
  return answers;
}

// KAVOR with `options` in a terminal of its own; its standard error goes to err().
class Learner {
 public:
  // `environment`: more variables for it; `wrapper`: a command that runs it (strace).
  Learner(const fs::path& state, const std::string& options, const std::string& environment = "",
          const std::string& wrapper = "")
      : err_(state.parent_path() /
             ("stderr-" + std::to_string(::getpid()) + "-" + std::to_string(++count_))),
        session_("exec env " + environment + " XDG_STATE_HOME=" + quote(state.string()) + " " +
                 wrapper + " " + Kavor + " " + options + " 2>" + quote(err_.string())) {}
  ~Learner() { fs::remove(err_); }

  TmuxSession& session() { return session_; }
  std::string err() const { return FileText(err_); }
  // The number that the kill test sends SIGKILL to; it is the program's own only because the
  // command starts with exec.
  int pid() const { return std::atoi(session_.pane("#{pane_pid}").c_str()); }

  // From the title to the first word's field.
  bool startGame() {
    // Each key is sent only after the screen it belongs to has appeared, so none is lost or read
    // by the wrong screen. False tells the caller which waits for nothing more that a screen did
    // not come in time.
    if (!session_.waitForText("KAVOR")) return false;
    session_.send("x", true);
    if (!session_.waitForText("HOOFDMENU")) return false;
    session_.send("1", true);
    return session_.waitForText("Tijd........:");
  }
  // A wrong answer; returns once its verdict shows.
  void answerWrong() {
    // Sends the keys and does not wait; judged() does the waiting. The kill test needs it so, to
    // strike before the verdict is drawn.
    session_.send("x", true);
    session_.send("Enter");
  }
  bool judged() { return session_.waitForText("FOUT"); }
  // Waits for the next word's field: the verdict cleared.
  bool nextWord() {
    // Call judged() first: before the verdict is drawn the screen has no FOUT either, and this
    // would return at once, still on the old word.
    return session_.waitUntil([&] { return session_.screen().find("FOUT") == std::string::npos; });
  }
  // Esc, then 9 in the menu: the run's end, and its exit status.
  int leave() {
    // Returns -1 if the menu does not appear, so a comparison with 0 fails as it does for a bad
    // exit status.
    session_.send("Escape");
    if (!session_.waitForText("HOOFDMENU")) return -1;
    session_.send("9", true);
    session_.waitUntil([&] { return session_.dead(); });
    return session_.exitStatus();
  }
  // The words counted on the game screen: the judged answers the learner saw.
  // (A dead pane's notice may have scrolled the screen, so the row is looked for.)
  int wordsShown() {
    const std::string screen = session_.screen();
    const auto at = screen.find("Woorden.....:");
    // The label is 13 characters long and the number is read from the four after it; atoi skips
    // leading blanks, so "   2" gives 2. Without the row, as on the title or in the menu, no
    // answer was shown.
    return at == std::string::npos ? 0 : std::atoi(screen.substr(at + 13, 4).c_str());
  }

 private:
  // Shared by all learners of the process and counted up in the constructor.
  static inline int count_ = 0;
  // Must stay above session_: members are initialised in the order of declaration, and the
  // session's command contains this path.
  fs::path err_;
  TmuxSession session_;
};

// The FIFO at which a program of the test build waits once it has kept a line
// (KAVOR_TEST_HOLD_AFTER_KEEPING). Held() is true once the program waits there; let() lets
// it go on.
class Hold {
 public:
  explicit Hold(fs::path fifo) : fifo_(std::move(fifo)) {
    fs::remove(fifo_);
    ::mkfifo(fifo_.c_str(), 0600);
  }
  ~Hold() {
    if (fd_ >= 0) ::close(fd_);
    fs::remove(fifo_);
  }
  std::string environment() const { return "KAVOR_TEST_HOLD_AFTER_KEEPING=" + quote(fifo_); }
  // Waits until the program waits at the FIFO.
  bool held(const TmuxSession& session) {
    return session.waitUntil([&] {
      fd_ = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      return fd_ >= 0;
    });
  }
  void let() {
    (void)!::write(fd_, "x", 1);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  fs::path fifo_;
  int fd_ = -1;
};

// Every tenth run waits once each line is kept (a hook of the test build), so that
// the kill lands between an answer's keeping and its verdict's showing for certain.
TEST(LearnRun, EveryJudgedAnswerSurvivesASigkillAtAnyMoment) {
  Folder folder("kavor-sigkill");
  const fs::path state = folder.path / "state";
  std::mt19937 random(2026);
  int before = 0;
  // How the kills fell: before the answer was kept, after it was shown, in between.
  int notYetKept = 0, keptAndShown = 0, keptNotShown = 0;
  for (int run = 0; run < 100; ++run) {
    const bool heldAfterKeeping = run % 10 == 5;
    Hold hold(folder.path / "hold");
    Learner learner(state, "--learn", heldAfterKeeping ? hold.environment() : "");
    int shown = 0;
    if (heldAfterKeeping) {
      ASSERT_TRUE(learner.session().waitForText("KAVOR"));
      learner.session().send("x", true);
      ASSERT_TRUE(learner.session().waitForText("HOOFDMENU"));
      learner.session().send("1", true);
      // The game's start kept: on to its first word.
      ASSERT_TRUE(hold.held(learner.session())) << "run " << run;
      hold.let();
      ASSERT_TRUE(learner.session().waitForText("Tijd........:")) << "run " << run;
      learner.answerWrong();
      ASSERT_TRUE(hold.held(learner.session())) << "run " << run;
    } else if (run % 10 == 0) {
      // While it starts: the moment it compacts the journal.
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
    } else {
      ASSERT_TRUE(learner.startGame()) << "run " << run << "\n" << learner.session().screen();
      const int words = run % 10 == 9 ? 2 : 1;
      for (int word = 1; word <= words; ++word) {
        if (word > 1) {
          ASSERT_TRUE(learner.nextWord()) << "run " << run;
        }
        learner.answerWrong();
        if (word < words) {
          ASSERT_TRUE(learner.judged()) << "run " << run;
        }
      }
      // Anywhere from the Enter to well after the verdict, most often near the answer's
      // keeping.
      std::this_thread::sleep_for(std::chrono::microseconds(random() % (run % 2 ? 40000 : 5000)));
    }
    ASSERT_EQ(::kill(learner.pid(), SIGKILL), 0) << "run " << run;
    ASSERT_TRUE(learner.session().waitUntil([&] { return learner.session().dead(); }));
    // What the terminal still had to show of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    shown = learner.wordsShown();
    const int after = AnswersIn(state);
    ASSERT_GE(after, 0) << "run " << run << ": the progress does not read back whole:\n"
                        << FileText(state / "kavor" / "progress");
    // Kept before it is shown: at most the answer whose verdict was still to be drawn.
    EXPECT_GE(after, before + shown) << "run " << run;
    EXPECT_LE(after, before + shown + 1) << "run " << run << "\n" << learner.session().screen();
    if (after == before + shown + 1) {
      ++keptNotShown;
    } else if (shown > 0) {
      ++keptAndShown;
    } else {
      ++notYetKept;
    }
    before = after;
  }
  for (const auto& entry : fs::directory_iterator(state / "kavor")) {
    EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos);
  }
  EXPECT_GT(before, 50);
  EXPECT_GE(keptNotShown, 10) << "the kill never fell between keeping and showing";
  std::printf("kills: %d before an answer was kept, %d after it was shown, %d in between\n",
              notYetKept, keptAndShown, keptNotShown);
}

TEST(LearnRun, TwoProgramsAtOnceLoseNoAnswer) {
  Folder folder("kavor-two");
  const fs::path state = folder.path / "state";
  Learner first(state, "--learn"), second(state, "--learn");
  ASSERT_TRUE(first.startGame());
  ASSERT_TRUE(second.startGame());
  for (int word = 1; word <= 3; ++word) {
    if (word > 1) {
      ASSERT_TRUE(first.nextWord());
      ASSERT_TRUE(second.nextWord());
    }
    // Both Enters at once.
    first.session().send("x", true);
    second.session().send("x", true);
    first.session().send("Enter");
    second.session().send("Enter");
    ASSERT_TRUE(first.judged());
    ASSERT_TRUE(second.judged());
  }
  EXPECT_EQ(first.leave(), 0);
  EXPECT_EQ(second.leave(), 0);
  EXPECT_EQ(first.err(), "");
  EXPECT_EQ(second.err(), "");
  EXPECT_EQ(AnswersIn(state), 6);
  const auto reading = learning::ReadProgress(FileText(state / "kavor" / "progress"));
  ASSERT_TRUE(reading.progress);
  ASSERT_EQ(reading.progress->games.size(), 2u);
  for (const auto& [number, record] : reading.progress->games) EXPECT_EQ(record.words, 3);
}

// The learner's other KAVOR, held (as by Ctrl+Z) while it holds the lock: this one's game goes
// on without waiting, its answers wait in memory and go with the first one after the other
// let go; none is lost, nothing is said.
TEST(LearnRun, AnotherKavorHeldWithTheLockFreezesNothingAndLosesNothing) {
  Folder folder("kavor-stopped");
  const fs::path state = folder.path / "state";
  fs::create_directories(state / "kavor");
  fs::permissions(state / "kavor", fs::perms::owner_all);
  std::ofstream(state / "kavor" / "progress") << learning::WriteProgress(learning::Progress{});
  Hold hold(folder.path / "hold");
  Learner other(state, "--learn", hold.environment());
  ASSERT_TRUE(other.session().waitForText("KAVOR"));
  other.session().send("x", true);
  ASSERT_TRUE(other.session().waitForText("HOOFDMENU"));
  other.session().send("1", true);
  ASSERT_TRUE(hold.held(other.session())) << "held with the lock";
  Learner learner(state, "--learn");
  ASSERT_TRUE(learner.startGame());
  for (int word = 1; word <= 3; ++word) {
    if (word > 1) {
      ASSERT_TRUE(learner.nextWord());
    }
    if (word == 3) {
      hold.let();  // it lets go of the lock
      ASSERT_TRUE(other.session().waitForText("Tijd........:"));
    }
    learner.answerWrong();
    ASSERT_TRUE(learner.judged()) << "word " << word;
  }
  EXPECT_EQ(learner.leave(), 0);
  EXPECT_EQ(learner.err(), "");
  ::kill(other.pid(), SIGKILL);
  ASSERT_TRUE(other.session().waitUntil([&] { return other.session().dead(); }));
  EXPECT_EQ(AnswersIn(state), 3);
  const auto reading = learning::ReadProgress(FileText(state / "kavor" / "progress"));
  ASSERT_TRUE(reading.progress) << reading.error;
  EXPECT_EQ(reading.progress->games.size(), 2u);
}

// The order of writes and syncs as the program makes them, seen by strace: a new file
// written, synced, and only then renamed over the old one, the folder synced after; the
// answer written and synced before its verdict reaches the terminal; the folder made and
// the one above it synced.
TEST(LearnRun, TheWritesAndSyncsComeInTheirOrder) {
  if (std::system("command -v strace >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace is not installed (Debian's strace package)";
  }
  Folder folder("kavor-strace");
  const fs::path state = folder.path / "state";
  const fs::path trace = folder.path / "trace";
  {
    Learner learner(state, "--learn", "",
                    "strace -qq -s 100000 -o " + quote(trace.string()) +
                        " -e trace=mkdir,openat,write,fsync,fdatasync,close,rename,renameat,"
                        "renameat2");
    ASSERT_TRUE(learner.startGame());
    learner.answerWrong();
    ASSERT_TRUE(learner.judged());
    EXPECT_EQ(learner.leave(), 0);
  }
  struct Call {
    std::string name, arguments, result;
  };
  std::vector<Call> calls;
  {
    std::istringstream lines(FileText(trace));
    std::string line;
    while (std::getline(lines, line)) {
      // name(arguments)   = result
      const auto open = line.find('('), equals = line.rfind(" = ");
      if (open == std::string::npos || equals == std::string::npos || equals < open) continue;
      const auto close = line.rfind(')', equals);
      if (close == std::string::npos || close < open) continue;
      calls.push_back({line.substr(0, open), line.substr(open + 1, close - open - 1),
                       line.substr(equals + 3, line.find(' ', equals + 3) - equals - 3)});
    }
  }
  ASSERT_FALSE(calls.empty()) << "nothing traced";
  const auto has = [](const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  };
  // The first call from `from` on for which `is` holds, or calls.size().
  const auto find = [&](std::size_t from, const std::function<bool(const Call&)>& is) {
    while (from < calls.size() && !is(calls[from])) ++from;
    return from;
  };
  const auto on = [](const Call& call, const std::string& fd) {
    return call.arguments == fd || call.arguments.starts_with(fd + ",");
  };
  const std::string kavor = (state / "kavor").string();
  // The folder made, and the one above it synced.
  const std::size_t made = find(
      0, [&](const Call& c) { return c.name == "mkdir" && has(c.arguments, "\"" + kavor + "\""); });
  ASSERT_LT(made, calls.size()) << "kavor/ not made";
  const std::size_t above = find(made, [&](const Call& c) {
    return c.name == "openat" && has(c.arguments, "\"" + state.string() + "\"");
  });
  ASSERT_LT(above, calls.size());
  EXPECT_LT(
      find(above,
           [&](const Call& c) { return c.name == "fsync" && c.arguments == calls[above].result; }),
      calls.size())
      << "the folder above kavor/ not synced";
  // Replaced whole: written, synced, renamed, the folder synced.
  const std::size_t fresh = find(made, [&](const Call& c) {
    return c.name == "openat" && has(c.arguments, "\"progress.new-") && has(c.arguments, "O_EXCL");
  });
  ASSERT_LT(fresh, calls.size()) << "no new file made";
  const std::string file = calls[fresh].result;
  const std::string dir = calls[fresh].arguments.substr(0, calls[fresh].arguments.find(','));
  const std::size_t written =
      find(fresh, [&](const Call& c) { return c.name == "write" && on(c, file); });
  const std::size_t renamed =
      find(fresh, [&](const Call& c) { return c.name.starts_with("rename"); });
  const std::size_t synced =
      find(written, [&](const Call& c) { return c.name == "fsync" && c.arguments == file; });
  ASSERT_LT(renamed, calls.size()) << "not renamed";
  EXPECT_LT(written, renamed);
  EXPECT_LT(synced, renamed) << "renamed before its new file was synced";
  EXPECT_LT(find(renamed, [&](const Call& c) { return c.name == "fsync" && c.arguments == dir; }),
            calls.size())
      << "the folder not synced after the rename";
  // The answer: appended, synced, and only then its verdict on the terminal.
  const std::size_t opened = find(renamed, [&](const Call& c) {
    return c.name == "openat" && has(c.arguments, "\"progress\"") && has(c.arguments, "O_APPEND");
  });
  const std::size_t answer = find(
      opened, [&](const Call& c) { return c.name == "write" && has(c.arguments, "\"answer\\t"); });
  ASSERT_LT(answer, calls.size()) << "no answer appended";
  const std::string journal = calls[answer].arguments.substr(0, calls[answer].arguments.find(','));
  const std::size_t kept =
      find(answer, [&](const Call& c) { return c.name == "fsync" && c.arguments == journal; });
  const std::size_t verdict =
      find(opened, [&](const Call& c) { return c.name == "write" && has(c.arguments, "FOUT"); });
  ASSERT_LT(verdict, calls.size()) << "no verdict seen";
  EXPECT_LT(answer, verdict);
  EXPECT_LT(kept, verdict) << "the verdict shown before its answer was synced";
}

// At a terminal, what the learner must know of the progress is said before the screen is
// taken over, and the program waits for Enter so that the screen does not hide it.
TEST(LearnRun, DamageIsToldBeforeTheScreenIsTakenOver) {
  Folder folder("kavor-told");
  fs::create_directories(folder.path / "kavor");
  fs::permissions(folder.path / "kavor", fs::perms::owner_all);
  std::ofstream(folder.path / "kavor" / "progress") << "not a progress\n";
  TmuxSession session("exec env XDG_STATE_HOME=" + quote(folder.path.string()) + " " + Kavor +
                      " --learn");
  ASSERT_TRUE(session.waitForText("Enter")) << session.screen();
  EXPECT_NE(session.screen().find("was damaged"), std::string::npos) << session.screen();
  EXPECT_EQ(session.screen().find("Leerhuis"), std::string::npos) << "the screen was taken";
  session.send("Enter");
  ASSERT_TRUE(session.waitForText("Leerhuis")) << session.screen();
  session.send("x", true);
  ASSERT_TRUE(session.waitForText("HOOFDMENU"));
  session.send("9", true);
  ASSERT_TRUE(session.waitUntil([&] { return session.dead(); }));
  EXPECT_EQ(session.exitStatus(), 0);
}

// A lock that a signal cuts short every time (strace makes each flock fail with EINTR) is
// tried again a bounded number of times, not for ever: the game starts and plays on, and
// the learner is told why nothing was kept.
TEST(LearnRun, ALockCutShortForEverIsGivenUpOn) {
  if (std::system("command -v strace >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace is not installed (Debian's strace package)";
  }
  Folder folder("kavor-eintr");
  const fs::path state = folder.path / "state";
  Learner learner(state, "--learn", "",
                  "strace -qq -o /dev/null -e trace=flock -e inject=flock:error=EINTR");
  ASSERT_TRUE(learner.startGame()) << learner.session().screen();
  learner.answerWrong();
  ASSERT_TRUE(learner.judged());
  EXPECT_EQ(learner.leave(), 0);
  EXPECT_NE(learner.err().find("Interrupted system call"), std::string::npos) << learner.err();
}

TEST(LearnRun, TheStoreIsPrivate) {
  Folder folder("kavor-private");
  const fs::path state = folder.path / "state";
  Learner learner(state, "--learn");
  ASSERT_TRUE(learner.startGame());
  learner.answerWrong();
  ASSERT_TRUE(learner.judged());
  EXPECT_EQ(learner.leave(), 0);
  // The mask leaves only the nine permission bits: 0700 for the folder, and 0600 for the file
  // below.
  EXPECT_EQ(fs::status(state / "kavor").permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(state / "kavor" / "progress").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST(LearnRun, WithoutAHomeTheGamePlaysOnAndTheLearnerIsTold) {
  Folder folder("kavor-homeless");
  const fs::path err = folder.path / "err";
  // Started without Learner, which would set XDG_STATE_HOME. Both variables are taken away, since
  // either one would give the progress a place.
  TmuxSession session("exec env -u HOME -u XDG_STATE_HOME " + Kavor + " --learn 2>" +
                      quote(err.string()));
  ASSERT_TRUE(session.waitForText("KAVOR"));
  session.send("x", true);
  ASSERT_TRUE(session.waitForText("HOOFDMENU"));
  session.send("1", true);
  ASSERT_TRUE(session.waitForText("Tijd........:"));
  session.send("x", true);
  session.send("Enter");
  ASSERT_TRUE(session.waitForText("FOUT"));
  session.send("Escape");
  ASSERT_TRUE(session.waitForText("HOOFDMENU"));
  session.send("9", true);
  // The message is read only after the program has ended.
  ASSERT_TRUE(session.waitUntil([&] { return session.dead(); }));
  EXPECT_EQ(session.exitStatus(), 0);
  EXPECT_EQ(FileText(err),
            "kavor: the progress of this run was not kept: no folder for the progress: neither "
            "XDG_STATE_HOME nor HOME is set\n");
}

// A store on a small file system of its own, which the test can fill or make read-only.
class SmallDisk : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(mount_);
    if (::mount("tmpfs", mount_.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
      GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << std::strerror(errno);
    }
    mounted_ = true;
    fs::create_directories(mount_ / "kavor");
    std::ofstream(mount_ / "kavor" / "progress")
        << learning::WriteProgress(learning::Progress{})
        << "start\t1\t2025-12-29\tforward\tbuilt-in\n"
        << "answer\t1\t2025-12-29\twrong\t0\tABEND\tAVOND\n";
    // Compacted once, so that a start needs to write nothing.
    Learner once(mount_, "--learn");
    once.session().waitForText("KAVOR");
    once.session().send("x", true);
    once.session().waitForText("HOOFDMENU");
    once.session().send("9", true);
    once.session().waitUntil([&] { return once.session().dead(); });
    kept_ = FileText(mount_ / "kavor" / "progress");
  }
  void TearDown() override {
    if (mounted_) ::umount2(mount_.c_str(), MNT_DETACH);
  }
  // Plays one word and leaves; the learner's standard error.
  std::string playOneWord() {
    Learner learner(mount_, "--learn");
    EXPECT_TRUE(learner.startGame()) << learner.session().screen();
    learner.answerWrong();
    EXPECT_TRUE(learner.judged()) << "the game plays on";
    EXPECT_EQ(learner.leave(), 0);
    return learner.err();
  }

  // Declared before mount_, which is built from its path.
  Folder folder_{"kavor-small-disk"};
  fs::path mount_ = folder_.path / "mnt";
  bool mounted_ = false;
  std::string kept_;
};

TEST_F(SmallDisk, AReadOnlyFolderKeepsWhatWasKeptAndTheLearnerIsTold) {
  // A remount keeps the contents. Taking away write permission would not do, since the test runs
  // as root, whom permission bits do not stop.
  ASSERT_EQ(::mount(nullptr, mount_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  EXPECT_EQ(playOneWord(), "kavor: the progress of this run was not kept: cannot write " +
                               (mount_ / "kavor" / "progress").string() +
                               ": Read-only file system\n");
  EXPECT_EQ(FileText(mount_ / "kavor" / "progress"), kept_);
}

TEST_F(SmallDisk, AFullDiskKeepsWhatWasKeptAndTheLearnerIsTold) {
  // The progress fills its page to the last byte, so that any more needs a page more.
  const std::size_t page = 4096;
  // Room for the '#' and the line end. Without this check the unsigned subtraction below could
  // wrap to a huge length.
  ASSERT_LT(kept_.size() + 2, page);
  // With 300 bytes kept, 3794 blanks are added between the '#' and the line end: 300 + 1 + 3794 +
  // 1 = 4096.
  kept_ += "#" + std::string(page - kept_.size() - 2, ' ') + "\n";
  // Written before the filler, while there is still room for it.
  std::ofstream(mount_ / "kavor" / "progress", std::ios::trunc) << kept_;
  {
    std::ofstream filler(mount_ / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    // Ends when a write fails, which is when the disk is full. The block around it closes the
    // file, but the file stays and holds the space.
    while (filler.write(block.data(), block.size())) {
    }
  }
  const std::string err = playOneWord();
  // Only the two ends of the message are compared; what stands between them is left open, unlike
  // in the read-only test.
  EXPECT_NE(err.find("kavor: the progress of this run was not kept: cannot write"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
  EXPECT_EQ(FileText(mount_ / "kavor" / "progress"), kept_);
}

// A write that the disk can take only part of (the file's last page has room for some of
// the line, the disk no page more) is cut back off: no stray part stays.
TEST_F(SmallDisk, AShortWriteIsTakenBack) {
  const std::size_t page = 4096;
  ASSERT_LT(kept_.size() + 30, page);
  // Comment lines, each within the longest line a progress may have, up to 10 bytes short
  // of the page.
  for (std::size_t left = page - kept_.size() - 10; left > 0;) {
    const std::size_t line = std::min<std::size_t>(left, 1000);
    const std::size_t spaces = line == left || left - line >= 2 ? line - 2 : line - 4;
    kept_ += "#" + std::string(spaces, ' ') + "\n";
    left -= spaces + 2;
  }
  ASSERT_EQ(kept_.size(), page - 10);
  std::ofstream(mount_ / "kavor" / "progress", std::ios::trunc) << kept_;
  {
    std::ofstream filler(mount_ / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  }
  const std::string err = playOneWord();
  EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
  EXPECT_EQ(FileText(mount_ / "kavor" / "progress"), kept_);
}

// A disk without room for a second copy of the progress, but with room for a line more:
// the journal is not folded in, and the answers are appended as before.
TEST_F(SmallDisk, ACompactionWithoutRoomLeavesTheFileAndAppends) {
  std::string padding;  // comment lines, each within the longest line a progress may have
  for (int i = 0; i < 20; ++i) padding += "#" + std::string(100, ' ') + "\n";
  const std::string journal = kept_ + padding +
                              "start\t2\t2025-12-30\tforward\tbuilt-in\n"
                              "answer\t2\t2025-12-30\twrong\t0\tABEND\tAVOND\n";
  std::ofstream(mount_ / "kavor" / "progress", std::ios::trunc) << journal;
  {
    std::ofstream filler(mount_ / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  }
  const std::string err = playOneWord();
  EXPECT_NE(err.find("could not be folded together"), std::string::npos) << err;
  EXPECT_EQ(err.find("not kept"), std::string::npos) << err;
  const std::string after = FileText(mount_ / "kavor" / "progress");
  EXPECT_TRUE(after.starts_with(journal));
  EXPECT_EQ(AnswersIn(mount_), 3);
}

// The game plays on what could be read, and the learner is told before it begins.
TEST_F(SmallDisk, ADamagedProgressIsKeptBesideAndTheGamePlaysOn) {
  const std::string damaged = kept_ + "pair\tforward\tdrie\n";
  std::ofstream(mount_ / "kavor" / "progress", std::ios::trunc) << damaged;
  Learner learner(mount_, "--learn");
  ASSERT_TRUE(learner.startGame()) << learner.session().screen();
  EXPECT_NE(learner.err().find("was damaged"), std::string::npos) << "told only after the game";
  learner.answerWrong();
  ASSERT_TRUE(learner.judged());
  EXPECT_EQ(learner.leave(), 0);
  const std::string err = learner.err();
  fs::path aside;
  for (const auto& entry : fs::directory_iterator(mount_ / "kavor")) {
    if (entry.path().filename().string().starts_with("progress.damaged-")) aside = entry.path();
  }
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(FileText(aside), damaged);
  EXPECT_EQ(err, "kavor: " + (mount_ / "kavor" / "progress").string() + " was damaged (line " +
                     std::to_string(std::count(kept_.begin(), kept_.end(), '\n') + 1) +
                     ": damaged); it is kept as " + aside.string() +
                     " and a new one was begun from what could be read of it: 1 game, 1 pair\n");
  EXPECT_EQ(AnswersIn(mount_), 2) << "the answer kept before the damage is kept too";
}

// ---- Without a terminal ----

struct Outcome {
  int status = -1;
  std::string out, err;
};

Outcome RunKavor(const std::string& command) {
  // Lives until the return, so the error file is read before its folder is removed.
  Folder errs("kavor-learn-stderr");
  Outcome result;
  result.out = e2e::capture(command + " </dev/null 2>" + quote((errs.path / "err").string()),
                            &result.status);
  result.err = FileText(errs.path / "err");
  return result;
}

TEST(LearnCommandLine, AListIsRefusedWithFileLineAndColumnBeforeTheScreen) {
  Folder folder("kavor-refused");
  const fs::path list = folder.path / "les.txt";
  std::ofstream(list) << "Abend\tavond\nAffe\n";
  struct Case {
    std::string arguments, err;
  };
  const Case cases[] = {
      {"--words " + list.string(), "kavor: " + list.string() +
                                       ":2:5: one side only: the two sides are separated by a "
                                       "tab, ';' or ','\n"},
      {"-r -w " + (folder.path / "missing.txt").string(),
       "kavor: cannot read " + (folder.path / "missing.txt").string() +
           ": No such file or directory\n"},
      {"--learn -w " + folder.path.string(),
       "kavor: " + folder.path.string() + " is a folder, not a file\n"},
  };
  for (const Case& c : cases) {
    // No terminal: had it started the drill, it would have ended with status 1.
    const Outcome refused = RunKavor(Kavor + " " + c.arguments);
    // Status 2 marks a refused command line, so it cannot be confused with the status 1 of a drill
    // without a terminal.
    EXPECT_EQ(refused.status, 2) << c.arguments;
    EXPECT_EQ(refused.out, "") << c.arguments;
    EXPECT_EQ(refused.err, c.err) << c.arguments;
  }
}

// A run that cannot start (no terminal, a bad option) changes nothing on disk: not even a
// journal with a torn last line is folded in.
TEST(LearnCommandLine, ARunThatCannotStartChangesNothing) {
  Folder folder("kavor-no-start");
  fs::create_directories(folder.path / "kavor");
  const std::string journal = learning::WriteProgress(learning::Progress{}) +
                              "start\t1\t2025-12-29\tforward\tbuilt-in\n"
                              "answer\t1\t2025-12-29\twrong\t0\tABEND\tAVOND\nanswer\t1\t20";
  std::ofstream(folder.path / "kavor" / "progress") << journal;
  for (const std::string& arguments : {std::string("--learn"), std::string("--learn --bogus")}) {
    const Outcome refused =
        RunKavor("env XDG_STATE_HOME=" + folder.path.string() + " " + Kavor + " " + arguments);
    EXPECT_NE(refused.status, 0) << arguments;
    EXPECT_EQ(FileText(folder.path / "kavor" / "progress"), journal) << arguments;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path / "kavor"), {}), 1) << arguments;
  }
}

// A list's name with control characters is shown with them as escapes, in --stats too.
TEST(LearnCommandLine, ControlCharactersInANameAreShownAsEscapes) {
  Folder folder("kavor-escapes");
  const std::string name = "\x1b]0;TITLE\x07\xe2\x80\xae.txt";
  std::ofstream(folder.path / name) << "Abend\tavond\n";
  const Outcome stats = RunKavor("env XDG_STATE_HOME=" + folder.path.string() + " " + Kavor +
                                 " --stats -w " + quote((folder.path / name).string()));
  EXPECT_EQ(stats.status, 0) << stats.err;
  EXPECT_TRUE(stats.out.starts_with("KAVOR: voortgang met \\e]0;TITLE\\x07\\u{202E}.txt, "))
      << stats.out;
  EXPECT_EQ(stats.out.find('\x1b'), std::string::npos);
}

TEST(LearnCommandLine, PrintWordsIsAListToStartFrom) {
  const Outcome printed = RunKavor(Kavor + " --print-words");
  EXPECT_EQ(printed.status, 0);
  EXPECT_TRUE(printed.out.starts_with("ABEND\tAVOND\nABHANG\tHELLING\n"));
  EXPECT_EQ(std::count(printed.out.begin(), printed.out.end(), '\n'), 734);
  Folder folder("kavor-print");
  std::ofstream(folder.path / "all.txt") << printed.out;
  const Outcome stats = RunKavor("env XDG_STATE_HOME=" + folder.path.string() + " " + Kavor +
                                 " --stats -w " + (folder.path / "all.txt").string());
  EXPECT_EQ(stats.status, 0) << stats.err;
  EXPECT_NE(stats.out.find("Vandaag: 0 te herhalen, 20 nieuw; morgen 0 te herhalen\n"),
            std::string::npos)
      << stats.out;
  EXPECT_FALSE(fs::exists(folder.path / "kavor")) << "--stats writes nothing";
}

// A progress as a learner's week leaves it, and what --stats makes of it.
using test_fixtures::FixtureList;
using test_fixtures::FixtureProgress;

TEST(LearnCommandLine, StatsShowsTheFixturesProgress) {
  Folder folder("kavor-stats");
  fs::create_directories(folder.path / "kavor");
  std::ofstream(folder.path / "kavor" / "progress") << FixtureProgress;
  std::ofstream(folder.path / "les.txt") << FixtureList;
  const std::string command = Kavor + " --stats --words " + (folder.path / "les.txt").string();
  const Outcome utf8 = RunKavor(
      "env LANG=C.UTF-8 LC_ALL=C.UTF-8 XDG_STATE_HOME=" + folder.path.string() + " " + command);
  EXPECT_EQ(utf8.status, 0) << utf8.err;
  EXPECT_EQ(utf8.err, "");
  // The report itself is tested against this fixture in the unit tests; here, that the
  // program reads the progress and the list and prints it, counting from today.
  for (const std::string line :
       {"KAVOR: voortgang met les.txt, de eerste kant getoond\n", "Gespeelde spellen: 3\n",
        "Antwoorden: 4 goed, 4 fout, 2 tijd om\n",
        "  B\u00e4r                    beer                   4 van de 6 keer gemist\n"}) {
    EXPECT_NE(utf8.out.find(line), std::string::npos) << line << " in\n" << utf8.out;
  }
  EXPECT_NE(utf8.out.find("Vandaag: "), std::string::npos) << utf8.out;
  // Outside a UTF-8 locale the report is the same but for its chart and ellipses; the
  // journal is left as it was.
  const Outcome ascii =
      RunKavor("env LANG=C LC_ALL=C XDG_STATE_HOME=" + folder.path.string() + " " + command);
  EXPECT_EQ(ascii.status, 0) << ascii.err;
  EXPECT_EQ(ascii.out.find("\u2588"), std::string::npos) << ascii.out;
  EXPECT_NE(ascii.out.find("Antwoorden: 4 goed, 4 fout, 2 tijd om\n"), std::string::npos);
  EXPECT_EQ(FileText(folder.path / "kavor" / "progress"), FixtureProgress);

  const Outcome reversed =
      RunKavor("env XDG_STATE_HOME=" + folder.path.string() + " " + command + " -r");
  EXPECT_NE(reversed.out.find("Gespeelde spellen: 1\n"), std::string::npos) << reversed.out;
}

}  // namespace

// The finished program with the learner's own list and --learn, in a real terminal:
// refusals before the screen is taken over, progress that survives SIGKILL at any moment,
// two programs at once, a store that cannot be written or holds a damaged file, and
// --stats against a fixture.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "learning/progress_format.h"
#include "tests/file_text.h"
#include "tests/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using e2e::quote;
using e2e::TmuxSession;

const std::string Kavor = KAVOR_BINARY;

using test_files::FileText;

// A folder of the test's own, removed at the end.
struct Folder {
  fs::path path;
  explicit Folder(const std::string& name)
      : path(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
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
  Learner(const fs::path& state, const std::string& options)
      : err_(state.parent_path() /
             ("stderr-" + std::to_string(::getpid()) + "-" + std::to_string(++count_))),
        session_("exec env XDG_STATE_HOME=" + quote(state.string()) + " " + Kavor + " " + options +
                 " 2>" + quote(err_.string())) {}
  ~Learner() { fs::remove(err_); }

  TmuxSession& session() { return session_; }
  std::string err() const { return FileText(err_); }
  int pid() const { return std::atoi(session_.pane("#{pane_pid}").c_str()); }

  // From the title to the first word's field.
  bool startGame() {
    if (!session_.waitForText("KAVOR")) return false;
    session_.send("x", true);
    if (!session_.waitForText("HOOFDMENU")) return false;
    session_.send("1", true);
    return session_.waitForText("Tijd........:");
  }
  // A wrong answer; returns once its verdict shows.
  void answerWrong() {
    session_.send("x", true);
    session_.send("Enter");
  }
  bool judged() { return session_.waitForText("FOUT"); }
  // Waits for the next word's field: the verdict cleared.
  bool nextWord() {
    return session_.waitUntil([&] { return session_.screen().find("FOUT") == std::string::npos; });
  }
  // Esc, then 9 in the menu: the run's end, and its exit status.
  int leave() {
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
    return at == std::string::npos ? 0 : std::atoi(screen.substr(at + 13, 4).c_str());
  }

 private:
  static inline int count_ = 0;
  fs::path err_;
  TmuxSession session_;
};

TEST(LearnRun, EveryJudgedAnswerSurvivesASigkillAtAnyMoment) {
  Folder folder("kavor-sigkill");
  const fs::path state = folder.path / "state";
  std::mt19937 random(2026);
  int before = 0;
  // How the kills fell: before the answer was kept, after it was shown, in between.
  int notYetKept = 0, keptAndShown = 0, keptNotShown = 0;
  for (int run = 0; run < 100; ++run) {
    Learner learner(state, "--learn");
    int shown = 0;
    if (run % 10 == 0) {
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

TEST(LearnRun, TheStoreIsPrivate) {
  Folder folder("kavor-private");
  const fs::path state = folder.path / "state";
  Learner learner(state, "--learn");
  ASSERT_TRUE(learner.startGame());
  learner.answerWrong();
  ASSERT_TRUE(learner.judged());
  EXPECT_EQ(learner.leave(), 0);
  EXPECT_EQ(fs::status(state / "kavor").permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(state / "kavor" / "progress").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST(LearnRun, WithoutAHomeTheGamePlaysOnAndTheLearnerIsTold) {
  Folder folder("kavor-homeless");
  const fs::path err = folder.path / "err";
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

  Folder folder_{"kavor-small-disk"};
  fs::path mount_ = folder_.path / "mnt";
  bool mounted_ = false;
  std::string kept_;
};

TEST_F(SmallDisk, AReadOnlyFolderKeepsWhatWasKeptAndTheLearnerIsTold) {
  ASSERT_EQ(::mount(nullptr, mount_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  EXPECT_EQ(playOneWord(), "kavor: the progress of this run was not kept: cannot write " +
                               (mount_ / "kavor" / "progress").string() +
                               ": Read-only file system\n");
  EXPECT_EQ(FileText(mount_ / "kavor" / "progress"), kept_);
}

TEST_F(SmallDisk, AFullDiskKeepsWhatWasKeptAndTheLearnerIsTold) {
  // The progress fills its page to the last byte, so that any more needs a page more.
  const std::size_t page = 4096;
  ASSERT_LT(kept_.size() + 2, page);
  kept_ += "#" + std::string(page - kept_.size() - 2, ' ') + "\n";
  std::ofstream(mount_ / "kavor" / "progress", std::ios::trunc) << kept_;
  {
    std::ofstream filler(mount_ / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  }
  const std::string err = playOneWord();
  EXPECT_NE(err.find("kavor: the progress of this run was not kept: cannot write"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
  EXPECT_EQ(FileText(mount_ / "kavor" / "progress"), kept_);
}

TEST_F(SmallDisk, ADamagedProgressIsKeptBesideAndTheGamePlaysOn) {
  const std::string damaged = kept_ + "pair\tforward\tdrie\n";
  std::ofstream(mount_ / "kavor" / "progress", std::ios::trunc) << damaged;
  const std::string err = playOneWord();
  fs::path aside;
  for (const auto& entry : fs::directory_iterator(mount_ / "kavor")) {
    if (entry.path().filename().string().starts_with("progress.damaged-")) aside = entry.path();
  }
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(FileText(aside), damaged);
  EXPECT_EQ(err, "kavor: " + (mount_ / "kavor" / "progress").string() + " was damaged (line " +
                     std::to_string(std::count(kept_.begin(), kept_.end(), '\n') + 1) +
                     ": damaged); it is kept as " + aside.string() + " and a new one was begun\n");
  EXPECT_EQ(AnswersIn(mount_), 1);
}

// ---- Without a terminal ----

struct Outcome {
  int status = -1;
  std::string out, err;
};

Outcome RunKavor(const std::string& command) {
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
    EXPECT_EQ(refused.status, 2) << c.arguments;
    EXPECT_EQ(refused.out, "") << c.arguments;
    EXPECT_EQ(refused.err, c.err) << c.arguments;
  }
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
  EXPECT_NE(stats.out.find("  nog nooit gevraagd" + std::string(14, ' ') + "734\n"),
            std::string::npos)
      << stats.out;
  EXPECT_FALSE(fs::exists(folder.path / "kavor")) << "--stats writes nothing";
}

// A progress as a learner's week leaves it, and what --stats makes of it.
const std::string FixtureList = "Abend\tavond\nBär\tbeer\nGute Nacht\tgoedenacht\nAffe\taap\n";
const std::string FixtureProgress =
    "KAVOR progress 1\n"
    "pair\tforward\t3\t2\t0\t0\t2025-12-30\tAbend\tavond\n"
    "pair\tforward\t1\t1\t2\t1\t2025-12-31\tBär\tbeer\n"
    "pair\tforward\t1\t0\t1\t0\t2025-12-31\tGute Nacht\tgoedenacht\n"
    "pair\treverse\t2\t1\t0\t0\t2025-12-31\tavond\tAbend\n"
    "game\t1\t2025-12-29\tforward\t3\t1\t2\tles.txt\n"
    "game\t2\t2025-12-30\tforward\t2\t2\t0\tles.txt\n"
    "game\t3\t2025-12-31\treverse\t1\t1\t0\tles.txt\n"
    "start\t4\t2025-12-31\tforward\tles.txt\n"
    "answer\t4\t2025-12-31\twrong\tBär\tbeer\n"
    "answer\t4\t2025-12-31\ttimeout\tGute Nacht\tgoedenacht\n"
    "answer\t4\t2025-12-31\tright\tBär\tbeer\n";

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
  auto blocks = [](int count, bool half) {
    std::string bar;
    for (int i = 0; i < count; ++i) bar += "\u2588";
    return half ? bar + "\u258C" : bar;
  };
  EXPECT_EQ(utf8.out,
            "KAVOR: voortgang met les.txt, de eerste kant getoond\n"
            "\n"
            "Gespeelde spellen: 3\n"
            "  datum       woorden  goed  fout  perc\n"
            "  2025-12-29        3     1     2    33\n"
            "  2025-12-30        2     2     0   100\n"
            "  2025-12-31        3     1     2    33\n"
            "\n"
            "Percentage goed, de laatste 3 spellen:\n"
            "  2025-12-29  33 " +
                blocks(16, true) + "\n  2025-12-30 100 " + blocks(50, false) +
                "\n  2025-12-31  33 " + blocks(16, true) +
                "\n"
                "\n"
                "Vaakst gemist:\n"
                "  Bär                  beer                 4 van de 6 keer gemist\n"
                "  Gute Nacht           goedenacht           2 van de 2 keer gemist\n"
                "\n"
                "In het schema:\n"
                "  terug na hooguit 1 dag            2\n"
                "  terug na 2 tot 3 dagen            1\n"
                "  terug na 4 tot 7 dagen            0\n"
                "  terug na 8 tot 30 dagen           0\n"
                "  later terug                       0\n"
                "  nog nooit gevraagd                1\n");
  // Outside a UTF-8 locale the chart is plain ASCII; the journal is left as it was.
  const Outcome ascii =
      RunKavor("env LANG=C LC_ALL=C XDG_STATE_HOME=" + folder.path.string() + " " + command);
  EXPECT_NE(ascii.out.find("  2025-12-29  33 ################\n"), std::string::npos) << ascii.out;
  EXPECT_EQ(FileText(folder.path / "kavor" / "progress"), FixtureProgress);

  const Outcome reversed =
      RunKavor("env XDG_STATE_HOME=" + folder.path.string() + " " + command + " -r");
  EXPECT_NE(reversed.out.find("Gespeelde spellen: 1\n"), std::string::npos) << reversed.out;
}

}  // namespace

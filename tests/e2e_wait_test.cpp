// The real program asleep where only a key can change the screen, and still woken by the
// signals it must act on.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/tmux_session.h"

namespace {

using e2e::TmuxSession;

const std::string Kavor = KAVOR_BINARY;

// The program in a pane, its pid in a file; the pane stays after it ends.
struct ProgramInPane {
  ProgramInPane() : session("sleep 600") {
    session.tmux("respawn-pane -k -t main " +
                 e2e::quote("sh -c 'echo $$ > " + (session.dir() / "pid").string() + "; exec " +
                            Kavor + "'; echo EXIT=$?; sleep 600"));
  }
  pid_t pid() const {
    std::ifstream in(session.dir() / "pid");
    pid_t value = 0;
    in >> value;
    return value;
  }
  // Times any of the program's threads has gone to sleep so far.
  long sleeps() const {
    long total = 0;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid()) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
      std::ifstream in(task.path() / "status");
      for (std::string line; std::getline(in, line);) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::stol(line.substr(24));
      }
    }
    return total;
  }
  TmuxSession session;
};

TEST(EndToEndWaits, TheMenuSleepsUntilAKeyYetAResizeOrAnEndStillWakesIt) {
  ProgramInPane run;
  ASSERT_TRUE(run.session.waitForText("Druk op een willekeurige toets"));
  run.session.send("Space");
  ASSERT_TRUE(run.session.waitForText("HOOFDMENU"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  // Waking on every clock tick would be some 18 times in this second.
  const long before = run.sleeps();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_LE(run.sleeps() - before, 1) << "the menu woke while nothing could change";

  run.session.tmux("resize-window -t main -x 60 -y 20");
  EXPECT_TRUE(run.session.waitForText("te klein")) << run.session.screen();
  run.session.tmux("resize-window -t main -x 80 -y 25");
  EXPECT_TRUE(run.session.waitForText("HOOFDMENU")) << run.session.screen();

  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(run.pid(), SIGTERM);
  EXPECT_TRUE(run.session.waitForText("EXIT=143")) << run.session.screen();
}

}  // namespace

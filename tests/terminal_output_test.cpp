// Writing to a terminal that another program left non-blocking: every byte arrives; a
// terminal that takes nothing holds up a program that must end no longer than a moment.
#include "terminal/terminal_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace {

struct NonBlockingPipe {
  NonBlockingPipe() {
    EXPECT_EQ(pipe(fds), 0);
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    fcntl(fds[1], F_SETPIPE_SZ, 4096);  // small, so that the writer runs into a full pipe
  }
  ~NonBlockingPipe() {
    for (int fd : fds) {
      if (fd >= 0) close(fd);
    }
  }
  int fds[2] = {-1, -1};
};

TEST(TerminalOutput, AFullNonBlockingTerminalIsWaitedForNotSkipped) {
  NonBlockingPipe pipe;
  std::string frames;
  for (int i = 0; frames.size() < 300000; ++i) frames += "\x1b[" + std::to_string(i) + "H";
  // The pipe really refuses: a plain write stops short with EAGAIN.
  ASSERT_LT(write(pipe.fds[1], frames.data(), frames.size()), static_cast<ssize_t>(frames.size()));
  char drain[8192];
  while (read(pipe.fds[0], drain, sizeof drain) == static_cast<ssize_t>(sizeof drain)) {
  }

  std::string received;
  std::thread reader([&] {
    // A reader that stalls now and then, as a full SSH channel does.
    char buffer[1000];
    for (int reads = 0;; ++reads) {
      if (reads % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const ssize_t n = read(pipe.fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      received.append(buffer, static_cast<std::size_t>(n));
    }
  });
  EXPECT_EQ(console::writeAll(pipe.fds[1], frames), console::WriteOutcome::written);
  close(pipe.fds[1]);
  pipe.fds[1] = -1;
  reader.join();
  EXPECT_EQ(received.size(), frames.size());
  EXPECT_TRUE(received == frames) << "bytes lost or reordered";
}

TEST(TerminalOutput, ATerminalThatIsGoneEndsTheWrite) {
  NonBlockingPipe pipe;
  close(pipe.fds[0]);
  pipe.fds[0] = -1;
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  EXPECT_EQ(console::writeAll(pipe.fds[1], std::string(100000, 'x')),
            console::WriteOutcome::failed);
  sigaction(SIGPIPE, &previous, nullptr);
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Nobody reads: the wait for room ends when the program is told to end, and only then; a
// wake-up for anything else (a resize) lets it wait on.
TEST(TerminalOutput, AWaitForAFullTerminalEndsOnARequestToEndOnly) {
  NonBlockingPipe terminal, wake;
  fcntl(wake.fds[0], F_SETFL, O_NONBLOCK);  // as the machine's wake-up pipe
  volatile sig_atomic_t stop = 0;
  std::thread outside([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    [[maybe_unused]] ssize_t n = write(wake.fds[1], "", 1);  // a resize
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    stop = 1;
    n = write(wake.fds[1], "", 1);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(console::writeAll(terminal.fds[1], std::string(100000, 'x'),
                              {.wake = wake.fds[0], .stop = &stop}),
            console::WriteOutcome::stopped);
  const double took = secondsSince(start);
  outside.join();
  EXPECT_GE(took, 0.15) << "a wake-up that was not a request to end stopped the write";
  EXPECT_LT(took, 5.0);
}

TEST(TerminalOutput, ATerminalThatTakesNothingStallsTheWriteAfterItsPatience) {
  NonBlockingPipe terminal;
  EXPECT_EQ(console::writeAll(terminal.fds[1], std::string(100000, 'x'), {.patienceMs = 30}),
            console::WriteOutcome::stalled);
}

// The last bytes of a program reach a terminal that nobody reads, in place of what it held.
TEST(TerminalOutput, TheLastBytesReachAFullTerminal) {
  int master = -1, terminal = -1;
  ASSERT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
  fcntl(terminal, F_SETFL, fcntl(terminal, F_GETFL) | O_NONBLOCK);
  const std::string frame(4096, 'x');
  while (write(terminal, frame.data(), frame.size()) > 0) {
  }
  ASSERT_EQ(errno, EAGAIN);
  const std::string last = "\x1b[?1049l";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(console::writeBeforeLeaving(terminal, last.data(), last.size()));
  EXPECT_LT(secondsSince(start), 5.0);
  std::string received;
  char buffer[4096];
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) {
    received.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_TRUE(received.ends_with(last))
      << received.size() << " bytes, ending in \""
      << received.substr(received.size() - std::min<std::size_t>(received.size(), 10)) << "\"";
  close(master);
  close(terminal);
}

}  // namespace

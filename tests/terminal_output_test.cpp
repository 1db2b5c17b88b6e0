// Writing to a terminal that another program left non-blocking: every byte arrives.
#include "terminal/terminal_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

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
  EXPECT_TRUE(console::writeAll(pipe.fds[1], frames));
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
  EXPECT_FALSE(console::writeAll(pipe.fds[1], std::string(100000, 'x')));
  sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace

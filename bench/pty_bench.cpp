// Drives the real program on a pseudo-terminal and prints what it costs: start-up time,
// CPU while it waits on each screen, key-to-echo latency, and resident memory.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class PtyProgram {
 public:
  explicit PtyProgram(const char* path) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    started_ = Clock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) {
      std::perror("forkpty");
      std::exit(1);
    }
    if (pid_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      execl(path, path, static_cast<char*>(nullptr));
      std::_Exit(127);
    }
  }
  ~PtyProgram() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    close(master_);
  }

  pid_t pid() const { return pid_; }
  Clock::time_point started() const { return started_; }

  // Reads what arrives for `seconds`; returns the bytes and the time of the last one.
  std::string drain(double seconds, Clock::time_point* lastByte = nullptr) {
    std::string bytes;
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
      char buffer[8192];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
      if (lastByte) *lastByte = Clock::now();
    }
    return bytes;
  }
  // Waits until `text` has come by, at most `seconds`.
  bool waitFor(const std::string& text, double seconds) {
    std::string seen;
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, 50) <= 0) continue;
      char buffer[8192];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return false;
      seen.append(buffer, static_cast<std::size_t>(n));
      if (seen.find(text) != std::string::npos) return true;
    }
    return false;
  }
  void send(const std::string& keys) {
    if (write(master_, keys.data(), keys.size()) < 0) std::perror("write");
  }
  // Seconds from writing `key` until the first byte of output answers it.
  double echoLatency(const std::string& key) {
    drain(0.02);
    const auto sent = Clock::now();
    send(key);
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, 1000) <= 0) return -1;
    const double latency = secondsSince(sent);
    drain(0.01);
    return latency;
  }
  // CPU seconds the program has used, from the scheduler's own nanosecond count.
  double cpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/schedstat");
    double ns = 0;
    in >> ns;
    return ns / 1e9;
  }
  // Share of one core used while the program waits for `seconds`.
  double idleShare(double seconds) {
    const double before = cpuSeconds();
    const auto start = Clock::now();
    drain(seconds);
    return (cpuSeconds() - before) / secondsSince(start);
  }
  long residentKiB() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  Clock::time_point started_;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void row(const char* what, double value, const char* unit, const char* limit) {
  std::printf("%-42s %10.3f %-4s  %s\n", what, value, unit, limit);
}

}  // namespace

int main(int argc, char** argv) {
  const char* program = argc > 1 ? argv[1] : "build/kavor";
  std::printf("%-42s %10s %-4s  %s\n", "measure", "value", "unit", "limit");

  PtyProgram kavor(program);
  Clock::time_point lastByte = kavor.started();
  if (!kavor.waitFor("toets", 5)) {
    std::fprintf(stderr, "bench: the title screen did not appear\n");
    return 1;
  }
  kavor.drain(0.3, &lastByte);
  row("start-up until the title is drawn",
      1000 * std::chrono::duration<double>(lastByte - kavor.started()).count(), "ms", "");

  const double window = 2.0;
  row("CPU while waiting: title screen", 100 * kavor.idleShare(window), "%", "< 1");
  kavor.send(" ");
  kavor.waitFor("HOOFDMENU", 2);
  row("CPU while waiting: main menu", 100 * kavor.idleShare(window), "%", "< 1");
  kavor.send("2");
  kavor.waitFor("ESCAPE", 2);
  row("CPU while waiting: instructions", 100 * kavor.idleShare(window), "%", "< 1");
  kavor.send("\x1b");
  kavor.waitFor("HOOFDMENU", 2);
  kavor.send("1");
  kavor.waitFor("Tijd", 2);
  kavor.drain(0.2);
  row("CPU while waiting: answer field", 100 * kavor.idleShare(window), "%", "< 1");

  std::vector<double> latencies;
  kavor.send("\x1b[F");  // End: the cursor on the last cell, where each key changes it
  for (int i = 0; i < 40; ++i) latencies.push_back(kavor.echoLatency(i % 2 ? "a" : "b"));
  row("key to echo in the answer field (median)", 1000 * median(latencies), "ms", "< 2");
  row("key to echo in the answer field (worst)",
      1000 * *std::max_element(latencies.begin(), latencies.end()), "ms", "");

  kavor.send("\r");
  kavor.drain(0.3);
  row("CPU while waiting: pause after a word", 100 * kavor.idleShare(2.0), "%", "< 1");
  row("resident memory", kavor.residentKiB() / 1024.0, "MiB", "");
  kavor.send("\x1b");
  kavor.drain(0.2);
  kavor.send("9");
  kavor.drain(0.3);
  return 0;
}

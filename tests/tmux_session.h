// A program running in a terminal of its own: a private tmux server, its one pane, keys
// typed with send-keys and the screen read back with capture-pane. The server's socket is
// in the session's own folder, which goes when the session does.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

inline std::string quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs a shell command and returns what it printed on standard output.
inline std::string capture(const std::string& command, int* status = nullptr) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  std::array<char, 4096> buffer{};
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
  const int result = pclose(pipe);
  if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

class TmuxSession {
 public:
  // Starts `script` (a shell command line) in a pane of `columns` x `rows`.
  explicit TmuxSession(const std::string& script, int columns = 80, int rows = 25,
                       const std::string& term = "tmux-256color") {
    static int sessions = 0;
    server_ = "kavor-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
    dir_ = std::filesystem::temp_directory_path() / server_;
    std::filesystem::create_directories(dir_);
    socket_ = dir_ / "tmux.socket";
    std::ofstream(dir_ / "tmux.conf") << "set -g default-terminal " << term << "\n"
                                      << "set -g remain-on-exit on\n"
                                      << "set -g escape-time 0\n"
                                      << "set -g status off\n";
    tmux("-f " + quote((dir_ / "tmux.conf").string()) + " new-session -d -s main -x " +
         std::to_string(columns) + " -y " + std::to_string(rows) + " -e LANG=C.UTF-8 " +
         quote(script));
  }
  ~TmuxSession() {
    tmux("kill-server");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // A folder for the script's own files (pid files, logs).
  const std::filesystem::path& dir() const { return dir_; }
  const std::filesystem::path& socket() const { return socket_; }

  std::string tmux(const std::string& arguments) const {
    return capture("tmux -u -S " + quote(socket_.string()) + " " + arguments + " 2>/dev/null");
  }
  // Keys in send-keys' own names ("Escape", "Enter", "F1") or literal text with `literal`.
  void send(const std::string& keys, bool literal = false) const {
    tmux(std::string("send-keys -t main ") + (literal ? "-l " : "") + keys);
  }
  // The screen as text, one line per row.
  std::string screen() const { return tmux("capture-pane -p -t main"); }
  // With the colours and attributes as escape sequences.
  std::string screenWithColours() const { return tmux("capture-pane -p -e -t main"); }
  std::vector<std::string> rows() const {
    std::vector<std::string> lines;
    std::istringstream in(screen());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // A tmux format of the pane: #{pane_dead}, #{alternate_on}, #{cursor_flag}...
  std::string pane(const std::string& format) const {
    std::string value = tmux("display-message -p -t main " + quote(format));
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
  }
  bool dead() const { return pane("#{pane_dead}") == "1"; }
  int exitStatus() const { return std::atoi(pane("#{pane_dead_status}").c_str()); }

  // Polls until `ready` holds, for at most `seconds`. Returns whether it did.
  bool waitUntil(const std::function<bool()>& ready, double seconds = 10) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (ready()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ready();
  }
  bool waitForText(const std::string& text, double seconds = 10) const {
    return waitUntil([&] { return screen().find(text) != std::string::npos; }, seconds);
  }

 private:
  std::string server_;
  std::filesystem::path dir_;
  std::filesystem::path socket_;
};

}  // namespace e2e

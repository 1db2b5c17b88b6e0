// Drives the real program on a pseudo-terminal and prints what it costs: start-up time,
// CPU while it waits on each screen, key-to-echo latency, and memory (the process's own:
// proportional set and anonymous pages, with resident size beside them); and, with a
// private sound server connected, what its sound costs on each screen.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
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
  // `alsaConfig`: a file for ALSA_CONFIG_PATH, or nothing for the system's configuration;
  // `pulseServer`: the sound server to use instead of the bench's own.
  explicit PtyProgram(const char* path, const char* alsaConfig = nullptr,
                      const char* pulseServer = nullptr) {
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
      if (alsaConfig) setenv("ALSA_CONFIG_PATH", alsaConfig, 1);
      if (pulseServer) setenv("PULSE_SERVER", pulseServer, 1);
      execl(path, path, static_cast<char*>(nullptr));
      std::_Exit(127);
    }
  }
  // The kernel tells the program with SIGWINCH, as a terminal's window does.
  void resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (ioctl(master_, TIOCSWINSZ, &size) != 0) std::perror("TIOCSWINSZ");
  }
  ~PtyProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
  }

  pid_t pid() const { return pid_; }
  // The process has been reaped by the caller.
  void forget() { pid_ = -1; }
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
  bool waitFor(const std::string& text, double seconds, Clock::time_point* lastByte = nullptr) {
    std::string seen;
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, 50) <= 0) continue;
      char buffer[8192];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return false;
      seen.append(buffer, static_cast<std::size_t>(n));
      if (lastByte) *lastByte = Clock::now();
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
  // The process's memory now, from the kernel's sum over all its mappings.
  struct Memory {
    double pssMiB = -1, anonMiB = -1, rssMiB = -1;
  };
  Memory memory() const {
    Memory m;
    std::ifstream in("/proc/" + std::to_string(pid_) + "/smaps_rollup");
    for (std::string line; std::getline(in, line);) {
      const double mib = std::atof(line.c_str() + line.find(':') + 1) / 1024;
      if (line.rfind("Pss:", 0) == 0) m.pssMiB = mib;
      if (line.rfind("Anonymous:", 0) == 0) m.anonMiB = mib;
      if (line.rfind("Rss:", 0) == 0) m.rssMiB = mib;
    }
    return m;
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

// One run's figures, by name.
using Figures = std::map<std::string, double>;

// Milliseconds from start until the process has opened and closed its screen.
double minimalCursesStartup(const char* path) {
  PtyProgram program(path);
  int status = 0;
  waitpid(program.pid(), &status, 0);
  program.forget();
  return 1000 * secondsSince(program.started());
}

// Milliseconds from start until the last byte of the title, the program left running.
double titleDrawn(PtyProgram& kavor) {
  Clock::time_point lastByte = kavor.started();
  if (!kavor.waitFor("toets", 5, &lastByte)) {
    std::fprintf(stderr, "bench: the title screen did not appear\n");
    std::exit(1);
  }
  kavor.drain(0.3, &lastByte);
  return 1000 * std::chrono::duration<double>(lastByte - kavor.started()).count();
}

// Keys typed into the answer field and into the echo program in each run.
constexpr int EchoPairs = 120;

// Each figure with a yardstick is taken in turns with it, start for start and key for key,
// so that the load of the moment weighs on both alike.
Figures measureRun(const char* kavorPath, const char* cursesPath, const char* echoPath) {
  Figures f;
  std::vector<double> startups, startupRefs;
  for (int i = 0; i < 4; ++i) {
    startupRefs.push_back(minimalCursesStartup(cursesPath));
    PtyProgram once(kavorPath);
    startups.push_back(titleDrawn(once));
  }
  startupRefs.push_back(minimalCursesStartup(cursesPath));
  PtyProgram kavor(kavorPath);
  startups.push_back(titleDrawn(kavor));
  f["startup"] = median(startups);
  f["startup-ref"] = median(startupRefs);

  const double window = 1.5;
  f["cpu-title"] = 100 * kavor.idleShare(window);
  kavor.send(" ");
  kavor.waitFor("HOOFDMENU", 2);
  f["cpu-menu"] = 100 * kavor.idleShare(window);
  kavor.send("2");
  kavor.waitFor("ESCAPE", 2);
  f["cpu-instructions"] = 100 * kavor.idleShare(window);
  kavor.send("\x1b");
  kavor.waitFor("HOOFDMENU", 2);
  kavor.send("1");
  kavor.waitFor("Tijd", 2);
  kavor.drain(0.2);
  f["cpu-field"] = 100 * kavor.idleShare(window);

  kavor.send("\x1b[F");  // End: on the last cell every other key changes the cell
  kavor.drain(0.05);
  PtyProgram echo(echoPath);
  echo.waitFor("ready", 5);
  std::vector<double> latencies, echoLatencies, bytes;
  // Key for key, the two programs in turns whose order alternates pair by pair (echo first,
  // then KAVOR first), so that neither always comes right after the other's key; enough
  // pairs that the median stands still against a passing load.
  for (int i = 0; i < EchoPairs; ++i) {
    const std::string key = i % 2 ? "a" : "b";
    if ((i / 2) % 2 == 0) {
      echoLatencies.push_back(echo.echoLatency(key));
      latencies.push_back(kavor.echoLatency(key));
    } else {
      latencies.push_back(kavor.echoLatency(key));
      echoLatencies.push_back(echo.echoLatency(key));
    }
  }
  echo.send("q");
  f["echo-ref"] = 1000 * median(echoLatencies);
  for (int i = 0; i < 20; ++i) {
    kavor.drain(0.02);
    kavor.send(i % 2 ? "a" : "b");
    bytes.push_back(static_cast<double>(kavor.drain(0.03).size()));
  }
  f["echo"] = 1000 * median(latencies);
  f["echo-worst"] = 1000 * *std::max_element(latencies.begin(), latencies.end());
  f["bytes-char"] = median(bytes);

  // A resize signal without a new size changes nothing on the screen; a window one row
  // taller is drawn afresh.
  kavor.resize(26, 80);
  f["bytes-repaint"] = static_cast<double>(kavor.drain(0.2).size());

  kavor.drain(0.05);
  kavor.send("\r");
  f["bytes-feedback"] = static_cast<double>(kavor.drain(0.3).size());
  f["cpu-pause"] = 100 * kavor.idleShare(2.0);
  const PtyProgram::Memory memory = kavor.memory();
  f["pss"] = memory.pssMiB;
  f["anon"] = memory.anonMiB;
  f["rss"] = memory.rssMiB;
  kavor.send("\x1b");
  kavor.drain(0.2);
  kavor.send("9");
  kavor.drain(0.3);
  return f;
}

// A whole game of quick wrong answers, to reach the closing prompt (about 2.5 minutes).
double closingPromptShare(const char* kavorPath) {
  PtyProgram kavor(kavorPath);
  kavor.waitFor("toets", 5);
  kavor.send(" ");
  kavor.waitFor("HOOFDMENU", 2);
  kavor.send("1");
  kavor.waitFor("Tijd", 2);
  for (int word = 0; word < 50; ++word) {
    // Only changed cells are sent, so the verdict (blanked for every word) is the signal.
    kavor.drain(0.1);
    kavor.send("\r");
    kavor.waitFor("FOUT", 5);
    if (word < 49) kavor.drain(3.1);
  }
  if (!kavor.waitFor("ESCAPE", 10)) return -1;
  kavor.drain(0.2);
  const double share = 100 * kavor.idleShare(2.0);
  kavor.send("\x1b");
  kavor.drain(0.3);
  kavor.send("9");
  kavor.drain(0.3);
  return share;
}

// Memory in the main menu after a tone when no sound server answers and ALSA's default
// device is the first sound card itself.
PtyProgram::Memory memoryWithPlainAlsa(const char* kavorPath) {
  char config[] = "/tmp/kavor-bench-alsa-XXXXXX";
  const int fd = mkstemp(config);
  if (fd < 0) return {};
  const std::string plain = "pcm.!default { type hw card 0 }\nctl.!default { type hw card 0 }\n";
  const bool written = write(fd, plain.data(), plain.size()) == static_cast<ssize_t>(plain.size());
  close(fd);
  PtyProgram::Memory memory;
  if (written) {
    // No sound server answers, so ALSA is what plays; the refused key makes sound due.
    PtyProgram kavor(kavorPath, config, "unix:/nonexistent/kavor-bench-no-server");
    kavor.waitFor("toets", 5);
    kavor.send(" ");
    kavor.waitFor("HOOFDMENU", 2);
    kavor.send("x");
    kavor.drain(1.0);
    memory = kavor.memory();
    kavor.send("9");
    kavor.drain(0.3);
  }
  unlink(config);
  return memory;
}

// ---- Sound: a private sound server, and what the program's sound costs on each screen ----

extern "C" char** environ;

// A PulseAudio server of the bench's own (own runtime folder and socket) with one null sink,
// which renders at the pace of a sound card; ended by its pid.
class PrivateSoundServer {
 public:
  static constexpr int Rate = 48000;
  static constexpr const char* Sink = "kavor_bench";

  PrivateSoundServer() {
    char dir[] = "/tmp/kavor-bench-sound-XXXXXX";
    if (mkdtemp(dir) == nullptr) return;
    dir_ = dir;
    socket_ = dir_ + "/socket";
    const std::vector<std::string> args = {
        "pulseaudio",
        "--system=false",
        "-n",
        "--daemonize=no",
        "--exit-idle-time=-1",
        "--use-pid-file=no",
        "--disable-shm=yes",
        "-L",
        "module-null-sink sink_name=" + std::string(Sink) + " rate=" + std::to_string(Rate) +
            " norewinds=1",
        "-L",
        "module-native-protocol-unix auth-anonymous=1 socket=" + socket_};
    pid_ = spawn(args, "/dev/null", nullptr);
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (pid_ > 0 && !answers() && Clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!answers()) stop();
  }
  ~PrivateSoundServer() {
    stop();
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }

  bool running() const { return pid_ > 0; }
  std::string address() const { return "unix:" + socket_; }
  std::string dir() const { return dir_; }

  // Starts `args` with the server's environment, its output to `output` (or a pipe, whose
  // reading end is stored in `*pipeOut`).
  pid_t spawn(const std::vector<std::string>& args, const char* output, int* pipeOut) const {
    std::vector<std::string> strings = {"HOME=" + dir_, "XDG_RUNTIME_DIR=" + dir_,
                                        "PULSE_RUNTIME_PATH=" + dir_ + "/runtime",
                                        "PULSE_SERVER=unix:" + socket_};
    for (char** e = environ; *e != nullptr; ++e) strings.emplace_back(*e);
    std::vector<char*> env, argv;
    for (std::string& text : strings) env.push_back(text.data());
    env.push_back(nullptr);
    std::vector<std::string> copy(args);
    for (std::string& text : copy) argv.push_back(text.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    int fds[2] = {-1, -1};
    if (pipeOut != nullptr && pipe(fds) == 0) {
      posix_spawn_file_actions_adddup2(&files, fds[1], STDOUT_FILENO);
      posix_spawn_file_actions_addclose(&files, fds[0]);
      posix_spawn_file_actions_addclose(&files, fds[1]);
      posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    } else {
      posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, output, O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&files, STDERR_FILENO, output, O_WRONLY, 0);
    }
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), env.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    if (fds[1] >= 0) close(fds[1]);
    if (pipeOut != nullptr) *pipeOut = fds[0];
    return pid;
  }

 private:
  bool answers() const {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_.c_str());
    const bool connected =
        fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) close(fd);
    return connected;
  }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  std::string dir_, socket_;
  pid_t pid_ = -1;
};

// What the process holds and has used, all its threads counted.
struct ProcessSnapshot {
  double pssKiB = 0, anonKiB = 0, rssKiB = 0, peakKiB = 0;
  int objects = 0;                   // shared objects mapped
  double cpuAll = 0, cpuOthers = 0;  // seconds
  double switchesAll = 0, switchesOthers = 0;
  Clock::time_point at;
};

double statusField(const std::string& path, const char* field) {
  std::ifstream in(path);
  const std::size_t length = std::strlen(field);
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, length, field) == 0) return std::atof(line.c_str() + length);
  }
  return 0;
}

ProcessSnapshot snapshot(pid_t pid) {
  ProcessSnapshot s;
  s.at = Clock::now();
  const std::string proc = "/proc/" + std::to_string(pid);
  // The kernel's sums over all the mappings, as PtyProgram::memory() reads them.
  s.pssKiB = statusField(proc + "/smaps_rollup", "Pss:");
  s.anonKiB = statusField(proc + "/smaps_rollup", "Anonymous:");
  s.rssKiB = statusField(proc + "/smaps_rollup", "Rss:");
  s.peakKiB = statusField(proc + "/status", "VmHWM:");
  std::set<std::string> objects;
  std::ifstream maps(proc + "/maps");
  for (std::string line; std::getline(maps, line);) {
    const std::size_t slash = line.find('/');
    if (slash != std::string::npos && line.find(".so", slash) != std::string::npos) {
      objects.insert(line.substr(slash));
    }
  }
  s.objects = static_cast<int>(objects.size());
  if (DIR* tasks = opendir((proc + "/task").c_str())) {
    while (const dirent* task = readdir(tasks)) {
      if (task->d_name[0] == '.') continue;
      const std::string dir = proc + "/task/" + task->d_name;
      std::ifstream schedstat(dir + "/schedstat");
      double ns = 0;
      schedstat >> ns;
      const double switches = statusField(dir + "/status", "voluntary_ctxt_switches:") +
                              statusField(dir + "/status", "nonvoluntary_ctxt_switches:");
      const bool main = std::atoi(task->d_name) == pid;
      s.cpuAll += ns / 1e9;
      s.switchesAll += switches;
      if (!main) {
        s.cpuOthers += ns / 1e9;
        s.switchesOthers += switches;
      }
    }
    closedir(tasks);
  }
  return s;
}

// Watches the program for `seconds` while draining its output, and records the state's
// figures under `state`: memory at the end, CPU and context switches over the window.
void measureState(PtyProgram& program, const std::string& state, double seconds, Figures& f) {
  const ProcessSnapshot before = snapshot(program.pid());
  program.drain(seconds);
  const ProcessSnapshot after = snapshot(program.pid());
  const double window = std::chrono::duration<double>(after.at - before.at).count();
  f[state + ":pss"] = after.pssKiB / 1024;
  f[state + ":anon"] = after.anonKiB / 1024;
  f[state + ":rss"] = after.rssKiB / 1024;
  f[state + ":file"] = (after.rssKiB - after.anonKiB) / 1024;
  f[state + ":peak"] = after.peakKiB / 1024;
  f[state + ":objects"] = after.objects;
  f[state + ":cpu"] = 100 * (after.cpuAll - before.cpuAll) / window;
  f[state + ":cpu-others"] = 100 * (after.cpuOthers - before.cpuOthers) / window;
  f[state + ":cs"] = (after.switchesAll - before.switchesAll) / window;
  f[state + ":cs-others"] = (after.switchesOthers - before.switchesOthers) / window;
}

// The null sink's monitor, recorded with small fragments: when a loud sample was played,
// on the bench's clock. Each fragment arrives no earlier than its last sample was played,
// so the earliest arrival less the samples before it fixes the recording's start.
class MonitorRecorder {
 public:
  explicit MonitorRecorder(const PrivateSoundServer& server) {
    pid_ = server.spawn(
        {"parec", "-d", std::string(PrivateSoundServer::Sink) + ".monitor", "--raw",
         "--format=s16le", "--channels=1", "--rate=" + std::to_string(PrivateSoundServer::Rate),
         "--latency-msec=2", "--process-time-msec=2"},
        nullptr, &fd_);
  }
  ~MonitorRecorder() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  bool started() const { return pid_ > 0 && fd_ >= 0; }

  // Reads for `seconds`; returns the time the first loud sample read in this call was
  // played, or nothing.
  bool read(double seconds, Clock::time_point* loud) {
    bool found = false;
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
      pollfd fd{fd_, POLLIN, 0};
      if (poll(&fd, 1, 5) <= 0) continue;
      std::int16_t buffer[4096];
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      const auto arrived = Clock::now();
      const std::size_t first = samples_;
      samples_ += static_cast<std::size_t>(n) / 2;
      const auto start = arrived - toDuration(samples_);
      if (!started_ || start < start_) start_ = start;
      started_ = true;
      for (std::size_t i = 0; !found && i < static_cast<std::size_t>(n) / 2; ++i) {
        if (std::abs(buffer[i]) > 3000) {
          loudAt_ = first + i;
          found = true;
        }
      }
    }
    if (found) *loud = start_ + toDuration(loudAt_);
    return found;
  }

 private:
  static Clock::duration toDuration(std::size_t samples) {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(double(samples) / PrivateSoundServer::Rate));
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  std::size_t samples_ = 0, loudAt_ = 0;
  bool started_ = false;
  Clock::time_point start_;
};

// Milliseconds from the key of a refused key (a beep) to the beep's first sample at the
// sound server; -1 when none was heard.
double keyToFirstSample(PtyProgram& program, MonitorRecorder& recorder) {
  Clock::time_point loud;
  recorder.read(0.4, &loud);  // the recording's clock settles; the program's output waits
  program.drain(0.01);
  const auto sent = Clock::now();
  program.send("x");
  const bool heard = recorder.read(0.4, &loud);
  program.drain(0.05);
  return heard ? 1000 * std::chrono::duration<double>(loud - sent).count() : -1;
}

// The program's states, with the bench's sound server connected: before sound is first due,
// after a tone, and in a running answer field (a tick every second).
Figures measureSound(const char* kavorPath, const PrivateSoundServer& server) {
  Figures f;
  MonitorRecorder recorder(server);
  PtyProgram kavor(kavorPath);
  kavor.waitFor("toets", 5);
  kavor.drain(0.3);
  measureState(kavor, "title", 1.5, f);
  kavor.send(" ");
  kavor.waitFor("HOOFDMENU", 2);
  measureState(kavor, "menu", 1.5, f);
  if (recorder.started()) {
    f["first-sample"] = keyToFirstSample(kavor, recorder);
    kavor.drain(0.3);
    f["later-sample"] = keyToFirstSample(kavor, recorder);
  } else {
    kavor.send("x");
  }
  kavor.drain(0.5);
  measureState(kavor, "menu-after-tone", 1.5, f);
  kavor.send("2");
  kavor.waitFor("ESCAPE", 2);
  kavor.drain(0.3);
  measureState(kavor, "instructions", 1.5, f);
  kavor.send("\x1b");
  kavor.waitFor("HOOFDMENU", 2);
  kavor.send("1");
  kavor.waitFor("Tijd", 2);
  kavor.drain(0.2);
  measureState(kavor, "field", 4.0, f);
  kavor.send("\x1b");
  kavor.drain(0.2);
  kavor.send("9");
  kavor.drain(0.3);
  return f;
}

// The menu after a refused key where no sound server answers: the fall-back's cost, and
// its peak.
Figures measureWithoutServer(const char* kavorPath) {
  Figures f;
  PtyProgram kavor(kavorPath, nullptr, "unix:/nonexistent/kavor-bench-no-server");
  kavor.waitFor("toets", 5);
  kavor.send(" ");
  kavor.waitFor("HOOFDMENU", 2);
  kavor.drain(0.3);
  kavor.send("x");
  kavor.drain(0.5);
  measureState(kavor, "no-server", 1.5, f);
  kavor.send("9");
  kavor.drain(0.3);
  return f;
}

void printSoundFigures(const std::vector<Figures>& results, bool withServer) {
  const auto figure = [&](const std::string& key) {
    std::vector<double> values;
    for (const Figures& f : results) {
      if (f.count(key)) values.push_back(f.at(key));
    }
    char text[64] = "-";
    if (!values.empty()) {
      std::snprintf(text, sizeof text, "%.3f [%.3f .. %.3f]", median(values),
                    *std::min_element(values.begin(), values.end()),
                    *std::max_element(values.begin(), values.end()));
    }
    return std::string(text);
  };
  std::printf(
      "\nSound, %s; per screen: memory at the end of the window, CPU and context\n"
      "switches per second over it; 'others': the threads other than the main one\n\n",
      withServer ? "with the bench's own sound server connected"
                 : "NO private sound server could be started");
  struct State {
    const char* key;
    const char* what;
  } const states[] = {
      {"title", "title screen"},
      {"menu", "main menu, before sound is due"},
      {"menu-after-tone", "main menu, after a tone"},
      {"instructions", "instructions, after a tone"},
      {"field", "running answer field"},
      {"no-server", "main menu after a tone, no server"},
  };
  struct Measure {
    const char* key;
    const char* what;
    const char* unit;
  } const measures[] = {
      {"pss", "proportional set", "MiB"},
      {"anon", "anonymous", "MiB"},
      {"rss", "resident", "MiB"},
      {"file", "  of it file-backed", "MiB"},
      {"peak", "  peak", "MiB"},
      {"objects", "shared objects", ""},
      {"cpu", "CPU, all threads", "%"},
      {"cpu-others", "CPU, others", "%"},
      {"cs", "switches/s, all threads", "1/s"},
      {"cs-others", "switches/s, others", "1/s"},
  };
  // The targets, by state and measure. Memory is judged by the process's own: its share of
  // the pages it maps, and the pages only it can have; resident size also counts library
  // pages that are the page cache's, and is shown beside them.
  const std::map<std::string, const char*> limits = {
      {"title:cs-others", "0"},
      {"menu:pss", "<= 1.5"},
      {"menu:anon", "<= 0.75"},
      {"menu:cs-others", "0"},
      {"menu-after-tone:pss", "<= 3"},
      {"menu-after-tone:anon", "<= 1.5"},
      {"menu-after-tone:objects", "<= 35"},
      {"menu-after-tone:cs-others", "0"},
      {"instructions:cs-others", "0"},
      {"field:cpu-others", "<= 0.03"},
      {"field:cs-others", "<= 5"},
      {"no-server:pss", "<= 3"},
      {"no-server:anon", "<= 1.5"},
  };
  for (const State& state : states) {
    std::printf("%s\n", state.what);
    for (const Measure& m : measures) {
      const std::string key = std::string(state.key) + ":" + m.key;
      const auto limit = limits.find(key);
      std::printf("  %-38s %-4s %28s %10s  %s\n", m.what, m.unit, figure(key).c_str(), "",
                  limit != limits.end() ? limit->second : "");
    }
  }
  // On the null sink's clock, as its monitor delivered the samples: the sink takes in a
  // stream's first sample with its next block, so a figure near 0 (or a little below) is
  // the block's granularity, not a sample played before the key.
  std::printf("%-40s %-4s %28s %10s  %s\n", "key to first sample, first tone", "ms",
              figure("first-sample").c_str(), "", "<= 10");
  std::printf("%-40s %-4s %28s %10s  %s\n", "key to first sample, a later tone", "ms",
              figure("later-sample").c_str(), "", "<= 10");
}

// ---- Wake-ups: how often the program is scheduled while it waits ----

// Context switches of all the process's threads so far: going to sleep (voluntary), and
// being preempted while running (involuntary).
struct Switches {
  long voluntary = 0, involuntary = 0;
};

Switches contextSwitches(pid_t pid) {
  Switches total;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream in(task.path() / "status");
    for (std::string line; std::getline(in, line);) {
      const long count = std::atol(line.c_str() + line.find(':') + 1);
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total.voluntary += count;
      if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) total.involuntary += count;
    }
  }
  return total;
}

// Context switches per second while the program is left alone for `seconds`, as
// f[key] (all) and f[key + "-preempted"] (the involuntary ones). The output is read only
// afterwards: a reader woken by each write would add switches of its own making.
void wakeUpsPerSecond(PtyProgram& program, double seconds, Figures& f, const std::string& key) {
  const Switches before = contextSwitches(program.pid());
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const Switches after = contextSwitches(program.pid());
  const double elapsed = secondsSince(start);
  const long involuntary = after.involuntary - before.involuntary;
  f[key] = (after.voluntary - before.voluntary + involuntary) / elapsed;
  f[key + "-preempted"] = involuntary / elapsed;
  program.drain(0.05);
}

struct WakeUpLine {
  const char* key;
  const char* what;
  const char* ideal;
  const char* target;
};

// One run through every waiting state, each left alone for `window` seconds; the closing
// prompt only with `wholeGame` (a game of 50 quick wrong answers, about 2.5 minutes).
Figures measureWakeUps(const char* kavorPath, double window, bool wholeGame) {
  Figures f;
  // Without sound, so the figures are the program's own waking: a sound server's stream
  // wakes the sound thread for each tone, which the sound figures above count.
  PtyProgram kavor(kavorPath, "/nonexistent/kavor-bench-no-alsa.conf",
                   "unix:/nonexistent/kavor-bench-no-server");
  kavor.waitFor("toets", 5);
  kavor.drain(0.3);
  wakeUpsPerSecond(kavor, window, f, "wake-title");
  kavor.send(" ");
  kavor.waitFor("HOOFDMENU", 2);
  kavor.drain(0.3);
  wakeUpsPerSecond(kavor, window, f, "wake-menu");
  kavor.send("2");
  kavor.waitFor("ESCAPE", 2);
  kavor.drain(0.3);
  wakeUpsPerSecond(kavor, window, f, "wake-instructions");
  kavor.send("\x1b");
  kavor.waitFor("HOOFDMENU", 2);
  kavor.send("1");
  kavor.waitFor("Tijd", 2);
  kavor.drain(0.3);
  wakeUpsPerSecond(kavor, window, f, "wake-field");

  // The pause (3.02 s): from just after the verdict until just after the next word is
  // drawn, so its last wake-up is in, and the new field's first (0.5 s on) is not.
  kavor.send("\r");
  kavor.waitFor("FOUT", 2);
  kavor.drain(0.05);
  wakeUpsPerSecond(kavor, 3.2, f, "wake-pause");

  if (wholeGame) {
    for (int word = 1; word < 50; ++word) {
      kavor.drain(0.1);
      kavor.send("\r");
      kavor.waitFor("FOUT", 5);
      if (word < 49) kavor.drain(3.1);
    }
    if (kavor.waitFor("ESCAPE", 10)) {
      kavor.drain(0.3);
      wakeUpsPerSecond(kavor, window, f, "wake-prompt");
    }
  }
  kavor.send("\x1b");
  kavor.drain(0.3);
  kavor.send("9");
  kavor.drain(0.3);
  return f;
}

void printWakeUps(const char* kavorPath, int runs, bool wholeGame) {
  const double window = 10;
  std::vector<Figures> results;
  for (int run = 0; run < runs; ++run) {
    results.push_back(measureWakeUps(kavorPath, window, wholeGame && run == 0));
  }
  const WakeUpLine lines[] = {
      {"wake-title", "wake-ups: title screen", "0", "<= 0.1"},
      {"wake-menu", "wake-ups: main menu", "0", "<= 0.1"},
      {"wake-instructions", "wake-ups: instructions", "0", "<= 0.1"},
      {"wake-field", "wake-ups: running answer field", "1", "<= 1.2"},
      {"wake-pause", "wake-ups: pause after a word (3.2 s)", "0.31", "<= 0.5"},
      {"wake-prompt", "wake-ups: closing prompt", "0", "<= 0.1"},
  };
  std::printf(
      "\nWake-ups per second, without sound: all threads' context switches (voluntary + "
      "involuntary) from "
      "/proc/PID/task/*/status over %.0f s\n(the pause: 3.2 s from the verdict); median [min "
      ".. max]; 'preempted': the involuntary ones among them (the kernel's pty worker\n"
      "taking the CPU as the program writes)\n\n",
      window);
  std::printf("%-40s %-4s %28s %10s %10s  %s\n", "measure", "unit", "KAVOR", "preempted", "ideal",
              "limit");
  for (const WakeUpLine& line : lines) {
    std::vector<double> values, preempted;
    for (const Figures& f : results) {
      if (!f.count(line.key)) continue;
      values.push_back(f.at(line.key));
      preempted.push_back(f.at(std::string(line.key) + "-preempted"));
    }
    if (values.empty()) continue;
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.3f [%.3f .. %.3f]", median(values),
                  *std::min_element(values.begin(), values.end()),
                  *std::max_element(values.begin(), values.end()));
    std::printf("%-40s %-4s %28s %10.3f %10s  %s\n", line.what, "/s", figure, median(preempted),
                line.ideal, line.target);
  }
}

struct Line {
  const char* key;
  const char* what;
  const char* unit;
  const char* reference;  // a yardstick measured in the same run, or nothing
  const char* limit;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s KAVOR MINIMAL_CURSES ECHO_PROGRAM [RUNS] [--no-game]\n",
                 argv[0]);
    return 2;
  }
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;
  const bool wholeGame = !(argc > 5 && std::string(argv[5]) == "--no-game");

  // Every run of the program has the bench's own sound server to play to.
  const PrivateSoundServer server;
  if (server.running()) setenv("PULSE_SERVER", server.address().c_str(), 1);

  std::vector<Figures> results;
  for (int run = 0; run < runs; ++run) results.push_back(measureRun(argv[1], argv[2], argv[3]));

  const Line lines[] = {
      {"startup", "start-up until the title is drawn", "ms", "startup-ref", ""},
      {"cpu-title", "CPU while waiting: title screen", "%", nullptr, "< 0.5"},
      {"cpu-menu", "CPU while waiting: main menu", "%", nullptr, "< 0.5"},
      {"cpu-instructions", "CPU while waiting: instructions", "%", nullptr, "< 0.5"},
      {"cpu-field", "CPU while waiting: running answer field", "%", nullptr, "< 0.5"},
      {"cpu-pause", "CPU while waiting: pause after a word", "%", nullptr, "< 0.5"},
      {"echo", "key to echo in the answer field", "ms", "echo-ref", ""},
      {"echo-worst", "key to echo, worst in a run", "ms", nullptr, ""},
      {"bytes-char", "bytes sent for a typed character", "B", nullptr, "< 16"},
      {"bytes-feedback", "bytes sent for a word's feedback", "B", nullptr, ""},
      {"bytes-repaint", "bytes sent for a full repaint", "B", nullptr, ""},
      {"pss", "proportional set, system sound set-up", "MiB", nullptr, ""},
      {"anon", "anonymous memory, system sound set-up", "MiB", nullptr, "<= 1.5"},
      {"rss", "resident memory, system sound set-up", "MiB", nullptr, ""},
  };
  std::printf(
      "%d runs; median [min .. max]; yardsticks: a minimal curses program, a plain "
      "echo program, on the same pty\n\n",
      runs);
  std::printf("%-40s %-4s %28s %10s  %s\n", "measure", "unit", "KAVOR", "yardstick", "limit");
  for (const Line& line : lines) {
    std::vector<double> values, references;
    for (const Figures& f : results) {
      values.push_back(f.at(line.key));
      if (line.reference) references.push_back(f.at(line.reference));
    }
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.3f [%.3f .. %.3f]", median(values),
                  *std::min_element(values.begin(), values.end()),
                  *std::max_element(values.begin(), values.end()));
    char reference[32] = "";
    if (line.reference) std::snprintf(reference, sizeof reference, "%.3f", median(references));
    std::printf("%-40s %-4s %28s %10s  %s\n", line.what, line.unit, figure, reference, line.limit);
  }
  // Against the yardsticks of the same run: each run's ratio, their median and range.
  struct Ratio {
    const char *key, *reference, *what, *limit;
  } const ratios[] = {
      {"startup", "startup-ref", "start-up / the curses program's", "<= 1.1"},
      {"echo", "echo-ref", "key to echo / the echo program's", "<= 1.15"},
  };
  for (const Ratio& ratio : ratios) {
    std::vector<double> values;
    for (const Figures& f : results) values.push_back(f.at(ratio.key) / f.at(ratio.reference));
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.3f [%.3f .. %.3f]", median(values),
                  *std::min_element(values.begin(), values.end()),
                  *std::max_element(values.begin(), values.end()));
    std::printf("%-40s %-4s %28s %10s  %s\n", ratio.what, "x", figure, "", ratio.limit);
  }
  const PtyProgram::Memory plainAlsa = memoryWithPlainAlsa(argv[1]);
  std::printf("%-40s %-4s %28.3f %10s  %s\n", "proportional set, ALSA on the card", "MiB",
              plainAlsa.pssMiB, "", "");
  std::printf("%-40s %-4s %28.3f %10s  %s\n", "anonymous memory, ALSA on the card", "MiB",
              plainAlsa.anonMiB, "", "<= 1.5");
  std::printf("%-40s %-4s %28.3f %10s  %s\n", "resident memory, ALSA on the card", "MiB",
              plainAlsa.rssMiB, "", "");
  if (wholeGame) {
    std::printf("%-40s %-4s %28.3f %10s  %s\n", "CPU while waiting: closing prompt", "%",
                closingPromptShare(argv[1]), "", "< 0.5");
  }

  std::vector<Figures> sound;
  for (int run = 0; run < runs; ++run) {
    Figures f = server.running() ? measureSound(argv[1], server) : Figures{};
    f.merge(measureWithoutServer(argv[1]));
    sound.push_back(f);
  }
  printSoundFigures(sound, server.running());
  printWakeUps(argv[1], std::min(runs, 3), wholeGame);
  return 0;
}

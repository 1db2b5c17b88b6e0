// The finished program's sound through real audio plumbing without a sound card: a private
// PulseAudio server with a null sink, whose monitor is recorded while the program runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/file_text.h"
#include "tests/tmux_session.h"

extern char** environ;

namespace {

using e2e::TmuxSession;
namespace fs = std::filesystem;

const std::string Kavor = KAVOR_BINARY;
const std::string SinkName = "kavor_e2e";
constexpr int Rate = 44100;

bool installed(const std::string& program) {
  int status = -1;
  e2e::capture("command -v " + program + " >/dev/null 2>&1", &status);
  return status == 0;
}

// A process started by this test, ended by its pid when the test is done with it.
class Child {
 public:
  Child(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
        const fs::path& log) {
    std::vector<std::string> strings(environment);
    for (char** e = environ; *e != nullptr; ++e) strings.emplace_back(*e);
    std::vector<char*> env, argv;
    for (std::string& s : strings) env.push_back(s.data());
    env.push_back(nullptr);
    std::vector<std::string> args(arguments);
    for (std::string& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    if (posix_spawnp(&pid_, argv[0], &files, nullptr, argv.data(), env.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&files);
  }
  ~Child() { stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  bool running() {
    if (pid_ <= 0) return false;
    return waitpid(pid_, nullptr, WNOHANG) == 0;
  }
  // SIGINT lets a recorder finish its file; a child that ignores it is killed.
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGINT);
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

bool waitFor(const std::function<bool()>& ready, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return ready();
}

// The mono 16-bit samples of a WAV file; a file whose header was not finished is read to
// its end.
std::vector<std::int16_t> readWav(const fs::path& path) {
  const std::string bytes = test_files::FileText(path);
  std::vector<std::int16_t> samples;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    std::uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (bytes.compare(at, 4, "data") == 0) {
      const std::size_t begin = at + 8;
      const std::size_t end =
          size == 0 || size > bytes.size() - begin ? bytes.size() : begin + size;
      samples.resize((end - begin) / 2);
      std::memcpy(samples.data(), bytes.data() + begin, samples.size() * 2);
      break;
    }
    at += 8 + size + (size & 1);
  }
  return samples;
}

struct Burst {
  double start, seconds, frequency;
};

// The stretches of sound in a recording, each with its pitch from its sign changes.
std::vector<Burst> burstsIn(const std::vector<std::int16_t>& samples) {
  const int loud = 3000;  // the program's square wave peaks near 6500
  const std::size_t gap = Rate / 50;
  std::vector<Burst> bursts;
  std::size_t first = 0, last = 0;
  std::vector<std::size_t> flips;
  auto close = [&] {
    const double span = flips.size() >= 2 ? double(flips.back() - flips.front()) : 0;
    const double frequency = span > 0 ? (flips.size() - 1) * Rate / (2 * span) : 0;
    bursts.push_back({double(first) / Rate, double(last + 1 - first) / Rate, frequency});
  };
  int sign = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(samples[i]) < loud) continue;
    const int s = samples[i] > 0 ? 1 : -1;
    if (sign != 0 && i - last > gap) {
      close();
      sign = 0;
    }
    if (sign == 0) {
      first = i;
      flips.clear();
    } else if (s != sign) {
      flips.push_back(i);
    }
    sign = s;
    last = i;
  }
  if (sign != 0) close();
  return bursts;
}

class SoundTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!installed("tmux")) GTEST_SKIP() << "tmux is not installed";
    dir_ = fs::temp_directory_path() / ("kavor-sound-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(dir_ / "asound.conf") << "pcm.!default { type pulse }\n"
                                        << "ctl.!default { type pulse }\n";
  }
  void TearDown() override {
    recorder_.reset();
    server_.reset();
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  std::string pulseServer() const { return "unix:" + (dir_ / "socket").string(); }
  std::string pactl(const std::string& arguments) const {
    return e2e::capture("PULSE_SERVER=" + pulseServer() + " pactl " + arguments + " 2>/dev/null");
  }

  // A private server with one null sink, its monitor recorded to sound.wav from now on.
  void startServerAndRecorder() {
    const std::vector<std::string> environment = {
        "HOME=" + dir_.string(), "XDG_RUNTIME_DIR=" + dir_.string(),
        "PULSE_RUNTIME_PATH=" + (dir_ / "runtime").string(), "PULSE_SERVER=" + pulseServer()};
    server_ = std::make_unique<Child>(
        std::vector<std::string>{
            "pulseaudio", "--system=false", "-n", "--daemonize=no", "--exit-idle-time=-1",
            "--use-pid-file=no", "--disable-shm=yes", "-L",
            "module-null-sink sink_name=" + SinkName + " rate=" + std::to_string(Rate) +
                " norewinds=1",
            "-L",
            "module-native-protocol-unix auth-anonymous=1 socket=" + (dir_ / "socket").string()},
        environment, dir_ / "server.log");
    ASSERT_TRUE(server_->started());
    ASSERT_TRUE(
        waitFor([&] { return pactl("list short sinks").find(SinkName) != std::string::npos; }, 10))
        << "the sound server did not come up";

    recorder_ = std::make_unique<Child>(
        std::vector<std::string>{"parecord", "--latency-msec=10", "-d", SinkName + ".monitor",
                                 "--rate=" + std::to_string(Rate), "--channels=1", "--format=s16le",
                                 "--file-format=wav", (dir_ / "sound.wav").string()},
        environment, dir_ / "recorder.log");
    ASSERT_TRUE(recorder_->started());
    ASSERT_TRUE(waitFor([&] { return !pactl("list short source-outputs").empty(); }, 10))
        << "the recorder did not connect";
    // An idle null sink has rendered far ahead; once suspended and resumed it keeps pace
    // with the recorder.
    pactl("suspend-sink " + SinkName + " 1");
    pactl("suspend-sink " + SinkName + " 0");
  }

  std::vector<std::int16_t> stopRecording() {
    recorder_->stop();
    return readWav(dir_ / "sound.wav");
  }

  // The program up to its main menu, with the sound settings given; `prefix` goes before
  // the program on its command line (limits, more variables).
  std::unique_ptr<TmuxSession> startProgram(const std::string& pulse,
                                            const std::string& alsaConfig = "",
                                            const std::string& prefix = "") const {
    const std::string alsa = alsaConfig.empty() ? (dir_ / "asound.conf").string() : alsaConfig;
    // An empty `pulse`: no PULSE_SERVER at all.
    const std::string server =
        pulse.empty() ? " env -u PULSE_SERVER" : " PULSE_SERVER=" + e2e::quote(pulse);
    auto session =
        std::make_unique<TmuxSession>(prefix + server + " ALSA_CONFIG_PATH=" + e2e::quote(alsa) +
                                      " " + Kavor + "; echo EXIT=$?; sleep 600");
    EXPECT_TRUE(session->waitForText("Druk op een willekeurige toets")) << session->screen();
    screens_.push_back(session->screen());
    session->send("Space");
    EXPECT_TRUE(session->waitForText("HOOFDMENU")) << session->screen();
    screens_.push_back(session->screen());
    return session;
  }

  // The libraries the program running in `session` has mapped.
  static std::string mappedBy(const TmuxSession& session) {
    std::ifstream children("/proc/" + session.pane("#{pane_pid}") + "/task/" +
                           session.pane("#{pane_pid}") + "/children");
    std::string pid;
    children >> pid;
    return pid.empty() ? "" : test_files::FileText("/proc/" + pid + "/maps");
  }

  // Refused keys (a beep each), then 9 to leave; the program must end with status 0.
  // Returns how many times the terminal bell was rung for the keys.
  int refuseKeysAndLeave(const TmuxSession& session, const std::string& keys = "x") const {
    const fs::path output = session.dir() / "output";
    session.tmux("pipe-pane -t main " + e2e::quote("cat > " + e2e::quote(output.string())));
    session.send(keys, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(400 + 150 * keys.size()));
    session.tmux("pipe-pane -t main");
    screens_.push_back(session.screen());
    session.send("9", true);
    EXPECT_TRUE(session.waitForText("EXIT=")) << session.screen();
    screens_.push_back(session.screen());
    EXPECT_NE(session.screen().find("EXIT=0"), std::string::npos) << session.screen();
    const std::string bytes = test_files::FileText(output);
    return static_cast<int>(std::count(bytes.begin(), bytes.end(), '\a'));
  }

  bool programConnected() const { return !pactl("list short sink-inputs").empty(); }

  void expectNoStrayText() const {
    for (const std::string& screen : screens_) {
      for (const char* word : {"ALSA", "alsa", "snd_", "PortAudio", "pulse", "jack", "JACK",
                               "Cannot", "rror", "Expression"}) {
        EXPECT_EQ(screen.find(word), std::string::npos) << "'" << word << "' on\n" << screen;
      }
    }
  }

  fs::path dir_;
  std::unique_ptr<Child> server_, recorder_;
  mutable std::vector<std::string> screens_;
};

// A socket where a sound server would be, that counts the connections made to it and
// closes each at once, so that every client finds no server there.
class CountingSocket {
 public:
  explicit CountingSocket(const fs::path& path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd_, 8) != 0) {
      return;
    }
    listening_ = true;
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd ready{fd_, POLLIN, 0};
        if (poll(&ready, 1, 20) <= 0) continue;
        const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        ++connections_;
        close(client);
      }
    });
  }
  ~CountingSocket() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
  }
  bool listening() const { return listening_; }
  int connections() const { return connections_; }

 private:
  int fd_ = -1;
  bool listening_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

// ALSA's pulse plugin, whose configuration hook asks for the sound server again.
bool pulseHookInstalled() {
  for (const char* dir :
       {"/usr/lib/x86_64-linux-gnu/alsa-lib", "/usr/lib/aarch64-linux-gnu/alsa-lib",
        "/usr/lib/i386-linux-gnu/alsa-lib", "/usr/lib/alsa-lib", "/usr/lib64/alsa-lib"}) {
    if (fs::exists(fs::path(dir) / "libasound_module_conf_pulse.so")) return true;
  }
  return false;
}

// Where the sound server does not answer, it is asked once: the ALSA configuration's pulse
// hook, which would ask again (and, for a server that nobody named, start one), stands
// aside.
TEST_F(SoundTest, AServerThatDoesNotAnswerIsAskedOnce) {
  if (!pulseHookInstalled()) GTEST_SKIP() << "ALSA's pulse plugin is not installed";
  const CountingSocket server(dir_ / "counting");
  ASSERT_TRUE(server.listening());
  // The hook as Debian's pulseaudio package installs it; once the server has answered it
  // would add what its file holds.
  const fs::path config = dir_ / "hook.conf";
  std::ofstream(dir_ / "empty.conf") << "\n";
  std::ofstream(config) << "hook_func.pulse_load_if_running {\n"
                        << "  lib \"libasound_module_conf_pulse.so\"\n"
                        << "  func \"conf_pulse_hook_load_if_running\"\n"
                        << "}\n"
                        << "@hooks [ { func pulse_load_if_running files [ "
                        << e2e::quote((dir_ / "empty.conf").string()) << " ] errors false } ]\n";
  // Should the program ever allow it, no server is started for this test.
  std::ofstream(dir_ / "client.conf") << "autospawn = no\n";
  auto session = startProgram("unix:" + (dir_ / "counting").string(), config.string(),
                              "PULSE_CLIENTCONFIG=" + e2e::quote((dir_ / "client.conf").string()));
  EXPECT_EQ(server.connections(), 0) << "no sound is due in the menu before the first tone";
  EXPECT_EQ(refuseKeysAndLeave(*session), 1) << "the refused key rings the terminal bell";
  EXPECT_EQ(server.connections(), 1);
  expectNoStrayText();
}

// Why the private server cannot be run and recorded here, or "" where it can. Set-up
// installs no PulseAudio beside PipeWire's pulse service, which could take over its socket.
std::string whyNoPrivateServer() {
  std::string reason;
  if (!installed("pulseaudio")) {
    reason = installed("pipewire-pulse")
                 ? "the private sound server needs the pulseaudio program, which is not "
                   "installed: this machine's sound server is PipeWire's pulse service, beside "
                   "which set-up installs no PulseAudio"
                 : "the private sound server needs the pulseaudio program, which is not "
                   "installed (scripts/setup test installs it where no sound server is, unless "
                   "the machine's init would start it for every user)";
  }
  std::string tools;
  for (const char* program : {"pactl", "parecord"}) {
    if (!installed(program)) tools += (tools.empty() ? "" : " and ") + std::string(program);
  }
  if (!tools.empty()) {
    reason += (reason.empty() ? "" : "; ") + std::string("recording it needs ") + tools +
              " (Debian's pulseaudio-utils), not installed";
  }
  return reason;
}

// The tones through the sound server as they were queued: whole from their first sample
// (the stream opens with the first tone), each of its exact length, and back to back
// without a gap. A second run opens the stream again.
TEST_F(SoundTest, RefusedKeysSoundTheirBeepsWholeAndJoined) {
  if (const std::string why = whyNoPrivateServer(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_NO_FATAL_FAILURE(startServerAndRecorder());
  struct Case {
    std::string keys;
    double seconds;
  } const cases[] = {{"x", 2 / 18.2065}, {"xx", 4 / 18.2065}};
  std::vector<Burst> heard;
  for (const Case& c : cases) {
    SCOPED_TRACE("keys " + c.keys);
    auto session = startProgram(pulseServer());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(programConnected()) << "no sound is due in the menu before the first tone";
    EXPECT_EQ(refuseKeysAndLeave(*session, c.keys), 0) << "a beep that is heard rings no bell";
    EXPECT_TRUE(waitFor([&] { return !programConnected(); }, 5)) << "the stream stays";
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::vector<std::int16_t> samples = stopRecording();
  ASSERT_GT(samples.size(), std::size_t(Rate / 2)) << "the recording is too short";

  const std::vector<Burst> bursts = burstsIn(samples);
  ASSERT_EQ(bursts.size(), std::size(cases)) << "expected one stretch of sound a run";
  for (std::size_t i = 0; i < bursts.size(); ++i) {
    SCOPED_TRACE("keys " + cases[i].keys);
    EXPECT_NEAR(bursts[i].frequency, 100, 5);
    EXPECT_NEAR(bursts[i].seconds, cases[i].seconds, 0.020);
  }
  expectNoStrayText();
}

// Every way the sound path can fail leaves the run silent, with the bell for the refused
// key, and ends it with status 0 and nothing on the screen.
TEST_F(SoundTest, WhereSoundCannotBeReachedTheRunIsSilentAndPrintsNothing) {
  const std::string noServer = "unix:" + (dir_ / "no-server").string();
  struct Case {
    std::string name, alsaConfig, prefix;
  };
  std::vector<Case> cases = {
      {"no sound server, ALSA's default is the server", "", ""},
      {"no sound server, no ALSA configuration", "/nonexistent.conf", ""},
  };
#ifndef __SANITIZE_ADDRESS__
  // A sanitized program reserves more address space than any such limit leaves.
  cases.push_back({"too little address space for the sound libraries", "", "ulimit -v 120000;"});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto session = startProgram(noServer, c.alsaConfig, c.prefix);
    EXPECT_EQ(refuseKeysAndLeave(*session), 1) << "the refused key rings the terminal bell";
  }
  expectNoStrayText();
}

// A plain start writes nothing, the sound library's own files included: without
// XDG_RUNTIME_DIR libpulse would make a runtime folder in the temporary folder (TMPDIR, or
// /tmp) and a link to it in ~/.config/pulse. Both are folders of the test's own here,
// empty before a game and a refused key's tone, and after.
TEST_F(SoundTest, APlainRunWithoutARuntimeFolderLeavesHomeAndTemporaryFolderAsTheyWere) {
  const fs::path home = dir_ / "home", temporary = dir_ / "tmp";
  fs::create_directories(home);
  fs::create_directories(temporary);
  auto session = startProgram(
      "", "",
      "env -u XDG_RUNTIME_DIR -u PULSE_RUNTIME_PATH HOME=" + e2e::quote(home.string()) +
          " TMPDIR=" + e2e::quote(temporary.string()));
  session->send("1", true);
  EXPECT_TRUE(session->waitForText("Tijd")) << session->screen();
  session->send("Escape");
  EXPECT_TRUE(session->waitForText("HOOFDMENU")) << session->screen();
  EXPECT_EQ(refuseKeysAndLeave(*session), 1) << "the refused key rings the terminal bell";
  for (const fs::path& folder : {home, temporary}) {
    std::string written;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
      written += " " + entry.path().string();
    }
    EXPECT_EQ(written, "") << "written in " << folder;
  }
}

// A sound server is there but ALSA has no configuration: the server is used all the same,
// and the missing files end nothing.
TEST_F(SoundTest, WithoutALSAConfigurationTheServerStillPlays) {
  if (const std::string why = whyNoPrivateServer(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_NO_FATAL_FAILURE(startServerAndRecorder());
  auto session = startProgram(pulseServer(), "/nonexistent.conf");
  EXPECT_EQ(refuseKeysAndLeave(*session), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::vector<Burst> bursts = burstsIn(stopRecording());
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_NEAR(bursts[0].seconds, 2 / 18.2065, 0.020);
  expectNoStrayText();
}

// Without a sound server ALSA's default device plays: here a device that writes what it is
// given to a file. It gets the tones and nothing else (no silence around them, the device
// runs dry between runs), each of its exact length.
TEST_F(SoundTest, WithoutAServerALSAsDefaultDevicePlaysTheTones) {
  const fs::path raw = dir_ / "alsa.raw";
  const fs::path config = dir_ / "file.conf";
  std::ofstream(config) << "pcm.!default { type file slave.pcm { type null } file "
                        << e2e::quote(raw.string()) << " format raw }\n";
  auto session = startProgram("unix:" + (dir_ / "no-server").string(), config.string());
  EXPECT_EQ(refuseKeysAndLeave(*session, "xx"), 0) << "heard beeps ring no bell";
  const std::string bytes = test_files::FileText(raw);
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  const double rate = 48000;
  EXPECT_NEAR(double(samples.size()), 4 / 18.2065 * rate, 2) << "two beeps, back to back";
  EXPECT_EQ(std::count_if(samples.begin(), samples.end(), [](float v) { return v == 0; }), 0);
  expectNoStrayText();
}

// A sound server that takes the connection and drops it at once, as a server with all its
// clients refuses one more.
TEST_F(SoundTest, ASoundServerThatRefusesTheConnectionLeavesTheRunSilentWithTheBell) {
  const fs::path socketPath = dir_ / "refusing";
  CountingSocket server(socketPath);
  ASSERT_TRUE(server.listening());
  auto session = startProgram("unix:" + socketPath.string());
  EXPECT_EQ(refuseKeysAndLeave(*session), 1) << "the refused key rings the terminal bell";
  EXPECT_GE(server.connections(), 1) << "the server was never asked";
  expectNoStrayText();
}

// Over a remote login the tones go only to a forwarded sound server: without one the run
// loads no sound library and rings the bell, and a forwarded one that fails is no reason to
// play on this machine's ALSA device (here one that writes to a file), unless the learner
// asks for local sound.
TEST_F(SoundTest, OverSshWithoutAForwardedServerNoLocalSoundIsMade) {
  const fs::path raw = dir_ / "alsa.raw";
  const fs::path config = dir_ / "file.conf";
  std::ofstream(config) << "pcm.!default { type file slave.pcm { type null } file "
                        << e2e::quote(raw.string()) << " format raw }\n";
  const std::string noServer = "unix:" + (dir_ / "no-server").string();
  const std::string ssh = "SSH_CONNECTION='10.0.0.2 50022 10.0.0.1 22'";
  struct Case {
    std::string name, pulse, prefix;
    bool local;
  } const cases[] = {
      {"no PULSE_SERVER", "", ssh, false},
      {"a forwarded server that is not there", noServer, "SSH_TTY=/dev/pts/9", false},
      {"KAVOR_LOCAL_SOUND=1", "", ssh + " KAVOR_LOCAL_SOUND=1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(raw);
    auto session = startProgram(c.pulse, config.string(), c.prefix);
    const fs::path output = session->dir() / "output";
    session->tmux("pipe-pane -t main " + e2e::quote("cat > " + e2e::quote(output.string())));
    session->send("x", true);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    session->tmux("pipe-pane -t main");
    const std::string maps = mappedBy(*session);
    EXPECT_FALSE(maps.empty()) << "the program's libraries could not be read";
    if (!c.local && c.pulse.empty()) {
      EXPECT_EQ(maps.find("libpulse"), std::string::npos) << "a sound library was loaded";
      EXPECT_EQ(maps.find("libasound"), std::string::npos) << "a sound library was loaded";
    }
    const std::string bytes = test_files::FileText(output);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\a'), c.local ? 0 : 1);
    EXPECT_EQ(fs::exists(raw) && fs::file_size(raw) > 0, c.local) << "ALSA's device";
    session->send("9", true);
    EXPECT_TRUE(session->waitForText("EXIT=0")) << session->screen();
  }
  expectNoStrayText();
}

}  // namespace

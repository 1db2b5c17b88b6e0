// The real program on a pseudo-terminal of the test's own, its output shown by a terminal
// emulator (libvterm) that keeps what matters of the terminal's state: the alternate
// screen, the cursor, the keyboard enhancement's stack.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "console/screen.h"

namespace e2e {

// The emulator and what its callbacks tell of the terminal's state.
class Emulator {
 public:
  // `alternateScreen` false: one that ignores it, as mosh and GNU screen without altscreen.
  explicit Emulator(bool utf8, bool alternateScreen = true)
      : vt_(vterm_new(console::Rows, console::Columns)) {
    vterm_output_set_callback(vt_, &Emulator::onOutput, this);
    vterm_set_utf8(vt_, utf8);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, alternateScreen ? 1 : 0);
    static const VTermScreenCallbacks callbacks = {
        .damage = nullptr,
        .moverect = nullptr,
        .movecursor = nullptr,
        .settermprop = &Emulator::onProperty,
        .bell = nullptr,
        .resize = nullptr,
        .sb_pushline = nullptr,
        .sb_popline = nullptr,
    };
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    static const VTermParserCallbacks unknown = {
        .text = nullptr,
        .control = nullptr,
        .escape = nullptr,
        .csi = &Emulator::onUnknownCsi,
        .osc = nullptr,
        .dcs = nullptr,
        .resize = nullptr,
    };
    vterm_screen_set_unrecognised_fallbacks(screen_, &unknown, this);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void feed(const std::string& bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
  }
  VTermScreenCell cell(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, {row, column}, &cell);
    return cell;
  }
  VTermPos cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }
  bool penIsPlain() const {
    VTermState* state = vterm_obtain_state(vt_);
    VTermValue bold{}, reverse{}, blink{}, font{}, fg{}, bg{};
    vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &bold);
    vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &reverse);
    vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &blink);
    vterm_state_get_penattr(state, VTERM_ATTR_FONT, &font);
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &fg);
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &bg);
    return !bold.boolean && !reverse.boolean && !blink.boolean && font.number == 0 &&
           VTERM_COLOR_IS_DEFAULT_FG(&fg.color) && VTERM_COLOR_IS_DEFAULT_BG(&bg.color);
  }
  std::string rowText(int row) const {
    char text[4 * console::Columns + 1] = {};
    const std::size_t n =
        vterm_screen_get_text(screen_, text, sizeof text - 1, {row, row + 1, 0, console::Columns});
    return std::string(text, n);
  }

  bool cursorVisible = true;
  bool alternateScreen = false;
  std::vector<std::string> unknownSequences;
  std::string answers;  // what the terminal sends back (the cursor position reports)

 private:
  static void onOutput(const char* bytes, std::size_t length, void* user) {
    static_cast<Emulator*>(user)->answers.append(bytes, length);
  }
  static int onProperty(VTermProp property, VTermValue* value, void* user) {
    auto* self = static_cast<Emulator*>(user);
    if (property == VTERM_PROP_CURSORVISIBLE) self->cursorVisible = value->boolean;
    if (property == VTERM_PROP_ALTSCREEN) self->alternateScreen = value->boolean;
    return 1;
  }
  static int onUnknownCsi(const char* leader, const long[], int, const char* intermediates,
                          char command, void* user) {
    auto* self = static_cast<Emulator*>(user);
    const std::string lead = leader ? leader : "";
    self->unknownSequences.push_back("CSI " + lead + (intermediates ? intermediates : "") +
                                     command);
    return 1;
  }

  VTerm* vt_;
  VTermScreen* screen_;
};

// The terminal that the program's output goes to, where it is not a plain UTF-8 one.
struct TerminalTraits {
  bool decodesUtf8 = true;
  bool alternateScreen = true;
  bool answers = false;      // answers the cursor position request
  bool latinOutput = false;  // shows single bytes as ISO-8859-1 characters
};

// How the program is started on its pseudo-terminal.
struct PtyLaunch {
  std::vector<std::string> environment = {};  // on top of the test's own
  int rows = 25, columns = 80;                // 0 x 0: a terminal that nobody sized
  // As another program may leave it: the terminal's description non-blocking.
  bool nonBlocking = false;
  // A command that the program runs under (strace and its options); "{tty}" stands for the
  // terminal's path.
  std::vector<std::string> wrapper = {};
  // Run in the child just before the program starts: limits, descriptors.
  std::function<void()> inChild = {};
  TerminalTraits traits = {};
};

// The program started on a new pseudo-terminal of `rows` x `columns` (0 x 0: one that nobody
// sized), with `environment` on top of the test's own. Its output goes to an emulator.
class ProgramOnPty {
 public:
  ProgramOnPty(const std::vector<std::string>& environment, int rows = 25, int columns = 80,
               bool nonBlocking = false, TerminalTraits traits = {})
      : ProgramOnPty(PtyLaunch{.environment = environment,
                               .rows = rows,
                               .columns = columns,
                               .nonBlocking = nonBlocking,
                               .traits = traits},
                     Launched{}) {}
  static ProgramOnPty started(const PtyLaunch& launch) { return ProgramOnPty(launch, Launched{}); }
  ProgramOnPty(const ProgramOnPty&) = delete;
  ProgramOnPty& operator=(const ProgramOnPty&) = delete;
  ~ProgramOnPty() {
    if (pid_ > 0 && status_ < 0) {
      if (wrapped_) kill(pid(), SIGKILL);
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  // Reads what the program wrote until `ready` holds or `seconds` pass.
  bool pumpUntil(const std::function<bool()>& ready, double seconds = 10) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      if (ready()) return true;
      if (std::chrono::steady_clock::now() >= until) return false;
      pollfd in{master_, POLLIN, 0};
      if (poll(&in, 1, 20) > 0) {
        char buffer[4096];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
          const std::string bytes(buffer, static_cast<std::size_t>(n));
          output += bytes;
          emulator.feed(traits_.latinOutput ? latin1ToUtf8(bytes) : bytes);
          if (traits_.answers) type(emulator.answers);
          emulator.answers.clear();
        } else if (n < 0 && errno == EIO) {
          // The program has closed the terminal: nothing more will come.
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      }
    }
  }
  bool waitForOutput(const std::string& bytes, double seconds = 10) {
    return pumpUntil([&] { return output.find(bytes) != std::string::npos; }, seconds);
  }
  void type(const std::string& bytes) const {
    [[maybe_unused]] ssize_t n = write(master_, bytes.data(), bytes.size());
  }
  // Types as much of `bytes` as the terminal takes now; returns how much that was.
  std::size_t typeWhatFits(std::string_view bytes) const {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }
  void resize(int rows, int columns) const {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
  }
  // The program's own process, also under a wrapper.
  pid_t pid() const {
    if (!wrapped_) return pid_;
    for (int tries = 0; tries < 500; ++tries) {
      std::ifstream children("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) +
                             "/children");
      pid_t child = 0;
      if (children >> child) return child;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pid_;
  }
  // The exit status (128 + the signal for a signal's end), or -1 when it did not end.
  // `reading`: what the program writes meanwhile is read, as a terminal does.
  int exitStatus(double seconds = 10, bool reading = true) {
    const auto hasEnded = [&] {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
      ended = std::chrono::steady_clock::now();
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return true;
    };
    if (reading) {
      pumpUntil(hasEnded, seconds);
    } else {
      const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
      while (!hasEnded() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    pumpUntil([] { return false; }, 0.1);  // what is still in the terminal
    return status_;
  }
  // How deep the program left the keyboard enhancement's stack: pushes (CSI > n u) less pops
  // (CSI < n u), counted in its output, since libvterm 0.1 passes no CSI < on.
  int keyboardStack() const {
    const auto count = [&](const std::string& start) {
      int found = 0;
      for (std::size_t at = output.find(start); at != std::string::npos;
           at = output.find(start, at + 1)) {
        std::size_t end = at + start.size();
        while (end < output.size() && output[end] >= '0' && output[end] <= '9') ++end;
        if (end < output.size() && output[end] == 'u') ++found;
      }
      return found;
    };
    return count("\x1b[>") - count("\x1b[<");
  }
  // The terminal's modes are those it had before the program started.
  bool modesRestored() const {
    termios now{};
    if (tcgetattr(master_, &now) != 0) return false;
    return now.c_iflag == initialModes_.c_iflag && now.c_oflag == initialModes_.c_oflag &&
           now.c_lflag == initialModes_.c_lflag && now.c_cflag == initialModes_.c_cflag &&
           std::memcmp(now.c_cc, initialModes_.c_cc, sizeof now.c_cc) == 0;
  }
  std::string output;
  Emulator emulator;
  std::chrono::steady_clock::time_point ended{};  // when exitStatus() saw the end

 private:
  static std::string latin1ToUtf8(const std::string& bytes) {
    std::string text;
    for (char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x80) {
        text += c;
      } else {
        text += static_cast<char>(0xC0 | byte >> 6);
        text += static_cast<char>(0x80 | (byte & 0x3F));
      }
    }
    return text;
  }

  struct Launched {};
  ProgramOnPty(const PtyLaunch& launch, Launched)
      : emulator(launch.traits.decodesUtf8 && !launch.traits.latinOutput,
                 launch.traits.alternateScreen),
        traits_(launch.traits) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(launch.rows);
    size.ws_col = static_cast<unsigned short>(launch.columns);
    // The modes a new terminal has, given explicitly so that they can be compared after.
    int spareMaster = -1, spareTerminal = -1;
    if (openpty(&spareMaster, &spareTerminal, nullptr, nullptr, nullptr) == 0) {
      tcgetattr(spareTerminal, &initialModes_);
      close(spareMaster);
      close(spareTerminal);
    }
    pid_ = forkpty(&master_, nullptr, &initialModes_, &size);
    if (pid_ == 0) {
      for (const char* name :
           {"LINES", "COLUMNS", "SSH_CONNECTION", "SSH_TTY", "NO_COLOR", "ESCDELAY", "LC_ALL"}) {
        unsetenv(name);
      }
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      for (const std::string& variable : launch.environment) putenv(strdup(variable.c_str()));
      if (launch.nonBlocking) {
        fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
      }
      std::vector<std::string> command;
      const char* tty = ttyname(STDIN_FILENO);
      for (const std::string& word : launch.wrapper)
        command.push_back(word == "{tty}" ? tty : word);
      command.push_back(KAVOR_BINARY);
      std::vector<char*> arguments;
      for (std::string& word : command) arguments.push_back(word.data());
      arguments.push_back(nullptr);
      if (launch.inChild) launch.inChild();
      execvp(arguments[0], arguments.data());
      _exit(127);
    }
    wrapped_ = !launch.wrapper.empty();
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool wrapped_ = false;
  TerminalTraits traits_;
  int status_ = -1;
  termios initialModes_{};
};

}  // namespace e2e

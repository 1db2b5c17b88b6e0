#include "terminal/terminal_machine.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "console/time_of_day.h"
#include "terminal/screen_presenter.h"

#if defined(__SANITIZE_ADDRESS__)
// terminfo keeps its parsed entry for the life of the process, by design.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libtinfo.so\n";
}
#endif

namespace console {

namespace {

// Signal handlers only record, and wake the wait; the console acts at its next wait.
volatile sig_atomic_t pendingSignal = 0;
volatile sig_atomic_t pendingResize = 0;
volatile sig_atomic_t pendingSuspend = 0;

// The write end of the machine's wake-up pipe, or -1. A byte in the pipe ends the wait
// whichever thread the signal was delivered to, and also when it came just before the
// wait began.
volatile sig_atomic_t wakeUpPipe = -1;

void wakeTheWait() {
  const int saved = errno;
  if (wakeUpPipe >= 0) {
    [[maybe_unused]] ssize_t ignored = ::write(wakeUpPipe, "", 1);
  }
  errno = saved;
}

extern "C" void recordSignal(int signal) {
  pendingSignal = signal;
  wakeTheWait();
}
extern "C" void recordResize(int) {
  pendingResize = 1;
  wakeTheWait();
}
extern "C" void recordSuspend(int) {
  pendingSuspend = 1;
  wakeTheWait();
}

// What a crash needs to give the terminal back, prepared while the program is well:
// a handler of a fatal signal may only write bytes and set modes.
char emergencyReset[256];
std::size_t emergencyResetLength = 0;
termios emergencyModes{};
volatile sig_atomic_t emergencyArmed = 0;

extern "C" void restoreAndDie(int signal) {
  if (emergencyArmed) {
    emergencyArmed = 0;
    [[maybe_unused]] ssize_t ignored = ::write(STDOUT_FILENO, emergencyReset, emergencyResetLength);
    tcsetattr(STDIN_FILENO, TCSANOW, &emergencyModes);
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

constexpr int fatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

bool capabilityPresent(const char* value) {
  return value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0';
}

std::string terminfoString(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  return capabilityPresent(value) ? std::string(value) : std::string();
}

// A parameterised capability with its arguments filled in.
std::string withParameters(const std::string& capability, long first, long second = 0) {
  if (capability.empty()) return "";
  const char* text = tiparm(capability.c_str(), first, second);
  return text ? std::string(text) : std::string();
}

void writeToTerminal(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

TerminalCapabilities capabilitiesOfTerminal(bool utf8) {
  TerminalCapabilities caps;
  const std::string cup = terminfoString("cup");
  caps.moveTo = [cup](int row, int column) { return withParameters(cup, row, column); };
  const std::string setaf = terminfoString("setaf"), setab = terminfoString("setab");
  const int colours = tigetnum(const_cast<char*>("colors"));
  caps.colours = setaf.empty() || setab.empty() ? 0
                 : colours >= 256               ? 256
                 : colours >= 16                ? 16
                 : colours >= 8                 ? 8
                                                : 0;
  caps.foreground = [setaf](int colour) { return withParameters(setaf, colour); };
  caps.background = [setab](int colour) { return withParameters(setab, colour); };
  caps.resetAttributes = terminfoString("sgr0");
  caps.bold = terminfoString("bold");
  caps.blink = terminfoString("blink");
  caps.reverse = terminfoString("rev");
  caps.hideCursor = terminfoString("civis");
  caps.showCursor = terminfoString("cnorm");
  caps.moveLeft = terminfoString("cub1");
  caps.utf8 = utf8;
  const std::string acsc = terminfoString("acsc");
  if (!acsc.empty()) {
    caps.enterLineDrawing = terminfoString("smacs");
    caps.exitLineDrawing = terminfoString("rmacs");
    // The terminal's own characters for the line-drawing glyphs, by their VT100 names.
    for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) caps.lineDrawing[acsc[i]] = acsc[i + 1];
  }
  const bool autoMargins = tigetflag(const_cast<char*>("am")) > 0;
  caps.lastCellSafe = !autoMargins || tigetflag(const_cast<char*>("xenl")) > 0;
  return caps;
}

}  // namespace

TerminalMachine::TerminalMachine(ToneQueue& tones)
    : tones_(tones),
      startInstant_(std::chrono::steady_clock::now()),
      startSeconds_(timeOfDayNow()) {}

TerminalMachine::~TerminalMachine() {
  finish();
  if (wakeRead_ >= 0) {
    wakeUpPipe = -1;
    ::close(wakeRead_);
    ::close(wakeWrite_);
  }
}

double TerminalMachine::now() {
  const std::chrono::duration<double> since = std::chrono::steady_clock::now() - startInstant_;
  return startSeconds_ + since.count();
}

void TerminalMachine::start() {
  if (started_) return;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw ConsoleError("needs a terminal: standard input and output must both be a terminal");
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    throw ConsoleError("TERM is not set, so the kind of terminal is unknown");
  }
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != 0) {
    throw ConsoleError(std::string("unknown terminal type '") + term + "' (TERM)");
  }
  if (terminfoString("cup").empty()) {
    throw ConsoleError(std::string("the terminal '") + term + "' cannot place the cursor");
  }
  if (tcgetattr(STDIN_FILENO, &originalModes_) != 0) {
    throw ConsoleError("cannot read the terminal's modes");
  }

  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  if (const char* delay = std::getenv("ESCDELAY")) {
    const int ms = std::atoi(delay);
    if (ms > 0) escapeDelay_ = ms / 1000.0;
  }
  presenter_ = std::make_unique<ScreenPresenter>(capabilitiesOfTerminal(utf8_));
  loadKeySequences();

  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
    originalRows_ = size.ws_row;
    originalColumns_ = size.ws_col;
  }
  height_ = originalRows_;
  width_ = originalColumns_;

  if (wakeRead_ < 0) {
    int ends[2];
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
      throw ConsoleError(std::string("cannot create a pipe: ") + std::strerror(errno));
    }
    wakeRead_ = ends[0];
    wakeWrite_ = ends[1];
    wakeUpPipe = wakeWrite_;
  }
  struct sigaction action {};
  action.sa_handler = recordSignal;
  sigemptyset(&action.sa_mask);
  for (int s : endingSignals) sigaction(s, &action, nullptr);
  action.sa_handler = recordResize;
  sigaction(SIGWINCH, &action, nullptr);
  sigaction(SIGCONT, &action, nullptr);  // Repaint after any stop, also one not ours.
  action.sa_handler = recordSuspend;
  sigaction(SIGTSTP, &action, nullptr);

  started_ = true;
  finished_ = false;
  if (originalRows_ < Rows || originalColumns_ < Columns) {
    // The standard window-size request; terminals that do not honour it ignore it.
    writeToTerminal("\x1b[8;" + std::to_string(Rows) + ";" + std::to_string(Columns) + "t");
    askedForSize_ = true;
  }
  armEmergencyReset();
  enterProgramMode();

  // Sound libraries report on stderr while they probe devices; on the terminal that would
  // tear the screen, so stderr stays off it until the screen is given back.
  if (isatty(STDERR_FILENO)) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    savedStderr_ = null >= 0 ? fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3) : -1;
    if (savedStderr_ >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
}

void TerminalMachine::armEmergencyReset() {
  const std::string reset = leaveSequence();
  emergencyResetLength = std::min(reset.size(), sizeof emergencyReset);
  std::memcpy(emergencyReset, reset.data(), emergencyResetLength);
  emergencyModes = originalModes_;
  emergencyArmed = 1;
  struct sigaction action {};
  action.sa_handler = restoreAndDie;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (int s : fatalSignals) sigaction(s, &action, nullptr);
}

std::string TerminalMachine::leaveSequence() const {
  std::string bytes = terminfoString("sgr0") + terminfoString("cnorm") + terminfoString("rmcup");
  if (askedForSize_) {
    bytes +=
        "\x1b[8;" + std::to_string(originalRows_) + ";" + std::to_string(originalColumns_) + "t";
  }
  return bytes;
}

void TerminalMachine::enterProgramMode() {
  termios modes = originalModes_;
  // Ctrl+C and Ctrl+Z keep their signals; flow control and the other special characters
  // go, so Ctrl+S, Ctrl+Q, Ctrl+V, Ctrl+O and Ctrl+Y reach the program as keys.
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
  modes.c_lflag &= ~static_cast<tcflag_t>(IEXTEN | ICANON | ECHO);
  modes.c_lflag |= ISIG;
#ifdef VDSUSP
  modes.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
  modes.c_cc[VLNEXT] = _POSIX_VDISABLE;
  modes.c_cc[VDISCARD] = _POSIX_VDISABLE;
  modes.c_cc[VSTART] = _POSIX_VDISABLE;
  modes.c_cc[VSTOP] = _POSIX_VDISABLE;
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
  // The alternate screen, so that the user's own screen comes back at the end.
  writeToTerminal(terminfoString("smcup") + terminfoString("civis") + terminfoString("sgr0") +
                  terminfoString("clear"));
  presenter_->invalidate();
  tooSmall_ = false;
  emergencyArmed = 1;
}

void TerminalMachine::leaveProgramMode() {
  emergencyArmed = 0;
  writeToTerminal(leaveSequence());
  tcsetattr(STDIN_FILENO, TCSADRAIN, &originalModes_);
}

void TerminalMachine::loadKeySequences() {
  struct Capability {
    const char* name;
    std::string key;
  };
  const Capability capabilities[] = {
      {"kcuu1", extendedKey(scan::up)},         {"kcud1", extendedKey(scan::down)},
      {"kcub1", extendedKey(scan::left)},       {"kcuf1", extendedKey(scan::right)},
      {"khome", extendedKey(scan::home)},       {"kend", extendedKey(scan::end)},
      {"kpp", extendedKey(scan::pageUp)},       {"knp", extendedKey(scan::pageDown)},
      {"kich1", extendedKey(scan::insert)},     {"kdch1", extendedKey(scan::del)},
      {"kcbt", extendedKey(scan::shiftTab)},    {"kent", std::string(1, '\r')},
      {"kLFT5", extendedKey(scan::ctrlLeft)},   {"kRIT5", extendedKey(scan::ctrlRight)},
      {"kUP5", extendedKey(scan::ctrlUp)},      {"kDN5", extendedKey(scan::ctrlDown)},
      {"kHOM5", extendedKey(scan::ctrlHome)},   {"kEND5", extendedKey(scan::ctrlEnd)},
      {"kPRV5", extendedKey(scan::ctrlPageUp)}, {"kNXT5", extendedKey(scan::ctrlPageDown)},
      {"kLFT3", extendedKey(scan::altLeft)},    {"kRIT3", extendedKey(scan::altRight)},
      {"kUP3", extendedKey(scan::altUp)},       {"kDN3", extendedKey(scan::altDown)},
  };
  std::vector<KeySequence> sequences;
  for (const Capability& c : capabilities) {
    std::string bytes = terminfoString(c.name);
    // Only escape sequences: a terminal whose Home key is a control character would
    // otherwise take that character away from the keyboard.
    if (bytes.size() > 1 && bytes[0] == '\x1b') sequences.push_back({bytes, c.key});
  }
  for (int n = 0; n < 10; ++n) {
    const std::string name = "kf" + std::to_string(n + 1);
    std::string bytes = terminfoString(name.c_str());
    if (bytes.size() > 1 && bytes[0] == '\x1b') {
      sequences.push_back({bytes, extendedKey(static_cast<unsigned char>(scan::f1 + n))});
    }
  }
  for (KeySequence& common : commonSequences()) sequences.push_back(std::move(common));
  decoder_ =
      KeyDecoder(std::move(sequences), utf8_ ? InputEncoding::utf8 : InputEncoding::singleByte);
}

void TerminalMachine::actOnSignals() {
  if (pendingSuspend) suspend();
  const int signal = pendingSignal;
  if (signal == 0) return;
  // Ends as the end of the program does, but without playing what is still queued.
  finish();
  std::_Exit(128 + signal);
}

void TerminalMachine::suspend() {
  pendingSuspend = 0;
  if (!started_ || finished_) return;
  // The terminal as it was found while the program is stopped; the clock stops with it,
  // so a running countdown goes on where it was.
  const auto stoppedAt = std::chrono::steady_clock::now();
  leaveProgramMode();

  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
  sigset_t tstp, previous;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, &previous);
  ::raise(SIGTSTP);  // Stops here until SIGCONT.
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  action.sa_handler = recordSuspend;
  sigaction(SIGTSTP, &action, nullptr);

  startInstant_ += std::chrono::steady_clock::now() - stoppedAt;
  enterProgramMode();
  pendingResize = 1;  // The size may have changed meanwhile.
}

void TerminalMachine::readInput(std::deque<std::string>& keys) {
  actOnSignals();
  if (!started_) return;
  char bytes[512];
  bool any = false;
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (n > 0) {
      decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(n)));
      any = true;
      if (static_cast<std::size_t>(n) < sizeof bytes) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  const double t = now();
  if (any) lastInputAt_ = t;
  const bool idle = decoder_.hasPartial() && t - lastInputAt_ >= escapeDelay_;
  for (std::string& key : decoder_.take(idle)) keys.push_back(std::move(key));
}

void TerminalMachine::waitForInput(double deadline) {
  actOnSignals();
  if (decoder_.hasPartial()) deadline = std::min(deadline, lastInputAt_ + escapeDelay_);
  timespec timeout{};
  const timespec* limit = nullptr;  // none: until a key or a signal
  if (std::isfinite(deadline)) {
    const double seconds = deadline - now();
    if (seconds <= 0) return;
    // Rounded up, so that the clock read after the wait is past the deadline.
    const double nanoseconds = std::ceil((seconds - std::floor(seconds)) * 1e9);
    timeout.tv_sec = static_cast<time_t>(seconds);
    timeout.tv_nsec = static_cast<long>(std::min(nanoseconds, 999999999.0));
    limit = &timeout;
  }
  pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
  const int ready = ppoll(watched, wakeRead_ >= 0 ? 2 : 1, limit, nullptr);
  if (ready > 0 && (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    // The terminal has gone away: end as on a hang-up.
    pendingSignal = SIGHUP;
  }
  if (ready > 0 && watched[1].revents != 0) {
    char drained[64];
    while (::read(wakeRead_, drained, sizeof drained) > 0) {
    }
  }
  actOnSignals();
}

void TerminalMachine::present(const Screen& screen) {
  actOnSignals();
  if (!started_ || finished_) return;
  if (pendingResize) takeNewSize();
  if (height_ < Rows || width_ < Columns) {
    if (!tooSmall_) showTooSmallNotice();
  } else if (screen.version() != shownVersion_) {
    shownVersion_ = screen.version();
    writeToTerminal(presenter_->frame(screen));
  }
}

void TerminalMachine::takeNewSize() {
  pendingResize = 0;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    height_ = size.ws_row;
    width_ = size.ws_col;
  }
  // Whatever the terminal did with its contents, the whole screen is drawn afresh.
  writeToTerminal(terminfoString("sgr0") + terminfoString("clear"));
  presenter_->invalidate();
  tooSmall_ = false;
  shownVersion_ = ~std::uint64_t{0};
}

void TerminalMachine::showTooSmallNotice() {
  // The program goes on underneath; its screen comes back whole once there is room.
  static constexpr const char* notice[] = {
      "Het venster is te klein.", "KAVOR heeft minstens 80 kolommen", "en 25 regels nodig."};
  tooSmall_ = true;
  std::string bytes = terminfoString("sgr0") + terminfoString("clear") + terminfoString("civis");
  const int top = std::max(0, (height_ - 3) / 2);
  for (int line = 0; line < 3 && top + line < height_; ++line) {
    const std::string text = std::string(notice[line]).substr(0, static_cast<std::size_t>(width_));
    bytes += withParameters(terminfoString("cup"), top + line,
                            std::max(0, (width_ - static_cast<int>(text.size())) / 2));
    bytes += text;
  }
  writeToTerminal(bytes);
  presenter_->invalidate();
  shownVersion_ = ~std::uint64_t{0};
}

void TerminalMachine::ringBell() {
  if (!started_ || finished_) return;
  const std::string ring = terminfoString("bel");
  writeToTerminal(ring.empty() ? std::string("\a") : ring);
}

void TerminalMachine::finish() {
  if (!started_ || finished_) return;
  finished_ = true;
  tones_.close();
  leaveProgramMode();
  if (savedStderr_ >= 0) {
    dup2(savedStderr_, STDERR_FILENO);
    ::close(savedStderr_);
    savedStderr_ = -1;
  }
}

}  // namespace console

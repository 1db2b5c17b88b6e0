#include "terminal/terminal_machine.h"

#include <fcntl.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

#include "console/environment.h"
#include "terminal/cursor_report.h"
#include "terminal/screen_presenter.h"
#include "terminal/terminal_output.h"

namespace console {

namespace {

// Signal handlers only record, and wake the wait; the console acts at its next wait.
volatile sig_atomic_t pendingSignal = 0;
volatile sig_atomic_t pendingResize = 0;   // the size may have changed
volatile sig_atomic_t pendingRepaint = 0;  // the screen may have been written over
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
extern "C" void recordRepaint(int) {
  pendingRepaint = 1;
  wakeTheWait();
}
extern "C" void recordSuspend(int) {
  pendingSuspend = 1;
  wakeTheWait();
}

// What a crash needs to give the terminal back, prepared whole while the program is well
// (the machine owns the bytes): a handler of a fatal signal may only write bytes and set
// modes.
const char* volatile emergencyReset = nullptr;
volatile std::size_t emergencyResetLength = 0;
volatile sig_atomic_t emergencyOutput = STDOUT_FILENO;
termios emergencyModes{};
volatile sig_atomic_t emergencyArmed = 0;

extern "C" void restoreAndDie(int signal) {
  if (emergencyArmed) {
    emergencyArmed = 0;
    writeBeforeLeaving(emergencyOutput, emergencyReset, emergencyResetLength);
    tcsetattr(STDIN_FILENO, TCSANOW, &emergencyModes);
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// Faults of the program itself, which can come while it writes to the terminal: the
// terminal is given back from the handler.
constexpr int fatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP};

// Every other signal whose default would end the process (the real-time ones too): the
// program ends as the end of the program does, with the status of the signal.
constexpr int endingSignals[] = {
    SIGINT,    SIGTERM,   SIGHUP,  SIGQUIT, SIGALRM, SIGUSR1,
    SIGUSR2,   SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// The key queue's room: a paste beyond it waits in the terminal, whose own bounded buffer
// holds the sender back, instead of in this process's memory.
constexpr std::size_t KeyQueueRoom = 64;

// A failing wait is tried again after a pause, and at last given up: the end of the
// program, not a loop at full speed.
constexpr long FailedWaitPauseNs = 10'000'000;
constexpr int MostFailedWaits = 100;

}  // namespace

TerminalMachine::TerminalMachine(ToneQueue& tones) : tones_(tones) {}

TerminalMachine::~TerminalMachine() {
  finish();
  if (output_ > STDERR_FILENO) ::close(output_);
  if (wakeRead_ >= 0) {
    wakeUpPipe = -1;
    ::close(wakeRead_);
    ::close(wakeWrite_);
  }
}

double TerminalMachine::now() {
  return clock_.now();
}

void TerminalMachine::start() {
  if (started_) return;
  checkTheTerminal();
  chooseFromTheLocale();
  localDelay_ = escapeDelayFor(std::getenv("ESCDELAY"), remote_);
  describeTerminal();
  takeTheSize();
  openWakePipe();
  reopenOutput();
  catchSignals();
  started_ = true;
  finished_ = false;
  askForTheSize();
  enterProgramMode();
  probeTerminal();
  keepStandardErrorOffTheScreen();
}

void TerminalMachine::checkTheTerminal() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw ConsoleError("needs a terminal: standard input and output must both be a terminal");
  }
  if ((fcntl(STDIN_FILENO, F_GETFL) & O_ACCMODE) == O_WRONLY) {
    throw ConsoleError("standard input is a terminal opened for writing only");
  }
  if ((fcntl(STDOUT_FILENO, F_GETFL) & O_ACCMODE) == O_RDONLY) {
    throw ConsoleError("standard output is a terminal opened for reading only");
  }
  if (tcgetattr(STDIN_FILENO, &originalModes_) != 0) {
    throw ConsoleError("cannot read the terminal's modes");
  }
}

void TerminalMachine::chooseFromTheLocale() {
  // The screen is encoded for the locale's character set; in the plain C locale the
  // terminal is asked whether it decodes UTF-8 (see probeTerminal).
  const std::string codeset = nl_langinfo(CODESET);
  const char* ctype = std::setlocale(LC_CTYPE, nullptr);
  plainLocale_ =
      ctype != nullptr && (std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0);
  // Only a virtual console knows its keyboard type; the same TERM elsewhere is an
  // emulator with its own palette.
  int keyboardType = 0;
  choices_ = {.utf8 = codeset == "UTF-8",
              .latinSet = codeset == "ISO-8859-1"    ? 1
                          : codeset == "ISO-8859-15" ? 15
                                                     : 0,
              .noColour = isSet(std::getenv("NO_COLOR")),
              .linuxConsole = ioctl(STDOUT_FILENO, KDGKBTYPE, &keyboardType) == 0};
  remote_ = remoteLogin([](const char* name) { return std::getenv(name); });
}

void TerminalMachine::takeTheSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
    originalRows_ = size.ws_row;
    originalColumns_ = size.ws_col;
  }
  // A terminal that reports no size (a serial line, a pseudo-terminal nobody sized) is
  // asked itself once it is taken over (probeTerminal); until then, and where it does not
  // answer, it is taken at its word from the environment or its entry.
  const TerminalSize usable =
      usableSize(originalRows_, originalColumns_, std::getenv("LINES"), std::getenv("COLUMNS"),
                 terminal_->entryRows(), terminal_->entryColumns());
  height_ = usable.rows;
  width_ = usable.columns;
}

void TerminalMachine::openWakePipe() {
  if (wakeRead_ >= 0) return;
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw ConsoleError(std::string("cannot create a pipe: ") + std::strerror(errno));
  }
  wakeRead_ = ends[0];
  wakeWrite_ = ends[1];
  wakeUpPipe = wakeWrite_;
}

void TerminalMachine::reopenOutput() {
  if (output_ >= 0) return;
  // Where the terminal cannot be opened again (no descriptor left, no /proc), the one
  // given is used as it is; a signal still cuts its blocking write short.
  output_ = ::open("/proc/self/fd/1", O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  struct stat ours {
  }, given{};
  if (output_ >= 0 && (fstat(output_, &ours) != 0 || fstat(STDOUT_FILENO, &given) != 0 ||
                       ours.st_rdev != given.st_rdev)) {
    ::close(output_);
    output_ = -1;
  }
  if (output_ < 0) output_ = STDOUT_FILENO;
}

void TerminalMachine::catchSignals() {
  // No SA_RESTART: a signal ends a blocking write or wait, which then looks at it.
  struct sigaction action {};
  action.sa_handler = recordSignal;
  sigemptyset(&action.sa_mask);
  for (int s : endingSignals) sigaction(s, &action, nullptr);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaction(s, &action, nullptr);
  action.sa_handler = recordResize;
  sigaction(SIGWINCH, &action, nullptr);
  action.sa_handler = recordRepaint;
  sigaction(SIGCONT, &action, nullptr);  // Repaint after any stop, also one not ours.
  action.sa_handler = recordSuspend;
  sigaction(SIGTSTP, &action, nullptr);
  // A terminal reports its end as a failed write, not as this signal.
  action.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &action, nullptr);
}

void TerminalMachine::askForTheSize() {
  // Only a size that the terminal reported can be given back afterwards.
  const bool sizeKnown = originalRows_ > 0 && originalColumns_ > 0;
  if (sizeKnown && (originalRows_ < Rows || originalColumns_ < Columns)) {
    // The standard window-size request; terminals that do not honour it ignore it.
    send("\x1b[8;" + std::to_string(Rows) + ";" + std::to_string(Columns) + "t");
    askedForSize_ = true;
  }
}

void TerminalMachine::keepStandardErrorOffTheScreen() {
  // Sound libraries report on stderr while they probe devices; on the terminal that would
  // tear the screen, so stderr stays off it until the screen is given back.
  if (!isatty(STDERR_FILENO)) return;
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  savedStderr_ = null >= 0 ? fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3) : -1;
  if (savedStderr_ >= 0) dup2(null, STDERR_FILENO);
  if (null >= 0) ::close(null);
}

void TerminalMachine::describeTerminal() {
  terminal_ = TerminalDescription::load(nullptr, STDOUT_FILENO, choices_);
  presenter_ = std::make_unique<ScreenPresenter>(terminal_->capabilities());
  decoder_ = KeyDecoder({}, choices_.utf8 ? InputEncoding::utf8 : InputEncoding::singleByte);
  decoder_.setEscapeDelay(localDelay_);
  keysLearned_ = false;
}

// The table of the terminal's keys is built for the first bytes to decode, or once the
// screen is up and the program waits: the title is not held back for it.
void TerminalMachine::learnKeys() {
  if (keysLearned_ || !terminal_) return;
  keysLearned_ = true;
  decoder_.setSequences(terminal_->keySequences());
}

void TerminalMachine::probeTerminal() {
  // What the terminal sends meanwhile (keys, the keyboard enhancement's answer) is decoded
  // as if it had come later. A terminal that does not answer the first question within
  // the wait is not asked the second.
  std::string early;
  const double wait = remote_ ? RemoteAnswerWait : LocalAnswerWait;
  const TerminalCapabilities& caps = terminal_->capabilities();
  bool answers = true;
  if (originalRows_ <= 0 || originalColumns_ <= 0) {
    // Far past the bottom right: the terminal stops the cursor at its last cell.
    const auto size = sizeByCursor(STDIN_FILENO, output_, caps.moveTo(998, 998), wait, early);
    if (size) {
      height_ = size->row;
      width_ = size->column;
    }
    answers = size.has_value();
  }
  if (plainLocale_ && !choices_.utf8 && answers) {
    if (decodesUtf8(STDIN_FILENO, output_, caps.moveTo(0, 0), wait, early)) {
      choices_.utf8 = true;
      describeTerminal();
      armEmergencyReset();
    }
    // The probe's letter goes.
    send(terminal_->resetAndClear());
  }
  if (!early.empty()) learnKeys();
  decoder_.feed(early, now());
}

void TerminalMachine::armEmergencyReset() {
  // A fatal signal sent meanwhile waits until the new reset is in place, instead of
  // finding none armed and leaving the terminal as it is.
  sigset_t fatal, previous;
  sigemptyset(&fatal);
  for (int s : fatalSignals) sigaddset(&fatal, s);
  pthread_sigmask(SIG_BLOCK, &fatal, &previous);
  emergencyArmed = 0;
  emergencyInUse_ = 1 - emergencyInUse_;
  std::string& reset = emergencyBytes_[emergencyInUse_];
  reset = leaveSequence();
  emergencyReset = reset.data();
  emergencyResetLength = reset.size();
  emergencyOutput = output_;
  emergencyModes = originalModes_;
  emergencyArmed = 1;
  struct sigaction action {};
  action.sa_handler = restoreAndDie;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (int s : fatalSignals) sigaction(s, &action, nullptr);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

std::string TerminalMachine::leaveSequence() const {
  std::string bytes = terminal_->giveBack(keyboardEnhanced_);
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
  // The crash reset first: a fatal signal from here on finds the modes and screen to give
  // back, where one between the change and the arming would leave the terminal raw.
  keyboardEnhanced_ = false;
  armEmergencyReset();
  // At once: waiting for the output to drain would wait for a terminal that nobody reads.
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  // The alternate screen, so that the user's own screen comes back at the end.
  send(terminal_->takeOver());
  presenter_->invalidate();
  noticeShown_ = false;
}

void TerminalMachine::leaveProgramMode() {
  emergencyArmed = 0;
  giveBackTerminal();
  keyboardEnhanced_ = false;
  decoder_.setEscapeDelay(localDelay_);
  decoder_.setSequences(terminal_->keySequences());
  keysLearned_ = true;
  tcsetattr(STDIN_FILENO, TCSANOW, &originalModes_);
}

void TerminalMachine::giveBackTerminal() {
  const std::string bytes = leaveSequence();
  // A program that must end, or is told to while the terminal is full, does not wait for a
  // terminal that takes nothing.
  if (failure_.empty() && writeAll(output_, bytes, {.wake = wakeRead_, .stop = &pendingSignal}) !=
                              WriteOutcome::stopped) {
    return;
  }
  writeBeforeLeaving(output_, bytes.data(), bytes.size());
}

// Every byte reaches the terminal: a terminal that is full (a stalled SSH channel) is
// waited for, never skipped, or the presenter's record of the screen would be wrong. The
// wait ends for a request to end; a terminal that fails is gone, and nothing more is sent.
void TerminalMachine::send(const std::string& bytes) {
  if (outputGone_) return;
  if (writeAll(output_, bytes, {.wake = wakeRead_, .stop = &pendingSignal}) ==
      WriteOutcome::failed) {
    fail(std::string("cannot write to the terminal: ") + std::strerror(errno), 128 + SIGHUP);
    outputGone_ = true;
  }
}

// The program ends at the next place where the machine acts, with `status`, and says why.
void TerminalMachine::fail(std::string message, int status) {
  if (!failure_.empty()) return;
  failure_ = std::move(message);
  failureStatus_ = status;
}

void TerminalMachine::enhanceKeyboard() {
  // The crash reset pops the enhancement before it is pushed: a crash in between pops an
  // empty stack, which is harmless, where the other order would leave it pushed.
  keyboardEnhanced_ = true;
  armEmergencyReset();
  send(KeyboardEnhancementPush);
  // Esc now comes as a sequence of its own; a lone Esc byte can only be a sequence cut
  // by a slow link, worth waiting for.
  decoder_.setEscapeDelay(std::max(localDelay_, EnhancedEscapeDelay));
  std::vector<KeySequence> sequences = terminal_->keySequences();
  for (KeySequence& added : enhancedKeyboardSequences()) sequences.push_back(std::move(added));
  decoder_.setSequences(std::move(sequences));
  keysLearned_ = true;
}

void TerminalMachine::actOnSignals() {
  if (!failure_.empty()) {
    finish();
    std::fprintf(stderr, "kavor: %s\n", failure_.c_str());
    std::_Exit(failureStatus_);
  }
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
  clock_.pause();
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

  clock_.resume();
  enterProgramMode();
  pendingRepaint = 1;  // The size may have changed meanwhile.
}

void TerminalMachine::readInput(std::deque<std::string>& keys) {
  actOnSignals();
  if (!started_) return;
  // Each byte makes at most one key, so no more bytes are read than the queue has room.
  const std::size_t room = KeyQueueRoom - std::min(keys.size(), KeyQueueRoom);
  char bytes[KeyQueueRoom];
  std::string arrived;
  // Once the terminal has had no more, it is read again after the next wait: the console's
  // looks at the queue between a key and its echo cost no reads.
  while (!inputDrained_ && arrived.size() < room && failure_.empty()) {
    const std::size_t wanted = room - arrived.size();
    const ssize_t n = ::read(STDIN_FILENO, bytes, wanted);
    if (n > 0) {
      arrived.append(bytes, static_cast<std::size_t>(n));
      if (static_cast<std::size_t>(n) < wanted) {
        inputDrained_ = true;
        break;
      }
      continue;
    }
    // Nothing more now; a signal that cut the read short is acted on below.
    if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
      inputDrained_ = true;
      break;
    }
    if (errno == EINTR) break;
    fail(std::string("cannot read from the terminal: ") + std::strerror(errno), 128 + SIGHUP);
  }
  const double t = now();
  if (!arrived.empty()) learnKeys();
  decoder_.feed(arrived, t);
  for (std::string& key : decoder_.takeAt(t)) {
    if (!actOnControlKey(key)) keys.push_back(std::move(key));
  }
  // Bytes that made no key (a sequence begun, a report) leave room: reading goes on.
  inputHeldBack_ = keys.size() >= KeyQueueRoom;
  if (decoder_.takeKeyboardReport() && !keyboardEnhanced_ && !finished_) enhanceKeyboard();
  actOnSignals();
}

bool TerminalMachine::actOnControlKey(const std::string& key) {
  // With the keyboard enhancement Ctrl+C, Ctrl+\ and Ctrl+Z come as keys, not as signals;
  // they keep their meaning. Without it the terminal turns them into signals itself.
  if (!keyboardEnhanced_ || key.size() != 1) return false;
  const auto c = static_cast<cc_t>(key[0]);
  if (c == _POSIX_VDISABLE) return false;
  if (c == originalModes_.c_cc[VINTR]) {
    pendingSignal = SIGINT;
  } else if (c == originalModes_.c_cc[VQUIT]) {
    pendingSignal = SIGQUIT;
  } else if (c == originalModes_.c_cc[VSUSP]) {
    pendingSuspend = 1;
  } else {
    return false;
  }
  return true;
}

void TerminalMachine::waitForInput(double deadline) {
  inputDrained_ = false;
  actOnSignals();
  // The next present() repaints first.
  if (started_ && !finished_ && (pendingResize || pendingRepaint)) return;
  learnKeys();
  deadline = std::min(deadline, decoder_.partialDeadline());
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
  // While the key queue is full, only the terminal's end is looked for, not its keys.
  const short wanted = inputHeldBack_ ? 0 : POLLIN;
  pollfd watched[2] = {{STDIN_FILENO, wanted, 0}, {wakeRead_, POLLIN, 0}};
  const int ready = ppoll(watched, wakeRead_ >= 0 ? 2 : 1, limit, nullptr);
  if (ready < 0 && errno != EINTR) {
    backOffAfterFailedWait(errno);
  } else {
    failedWaits_ = 0;
  }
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

void TerminalMachine::backOffAfterFailedWait(int error) {
  if (++failedWaits_ >= MostFailedWaits) {
    fail(std::string("cannot wait for the terminal: ") + std::strerror(error), 1);
    return;
  }
  // A signal ends the pause early, and is acted on at once.
  const timespec pause{0, FailedWaitPauseNs};
  nanosleep(&pause, nullptr);
}

void TerminalMachine::present(const Screen& screen) {
  actOnSignals();
  if (!started_ || finished_) return;
  if (pendingResize || pendingRepaint) takeNewSize();
  if (tooSmall()) holdWhileTooSmall();
  if (finished_) return;
  if (screen.version() != shownVersion_) {
    shownVersion_ = screen.version();
    send(presenter_->frame(screen));
  }
  actOnSignals();
}

void TerminalMachine::holdWhileTooSmall() {
  // The learner cannot see the game, so it stands still as on Ctrl+Z: the clock stops, no
  // tone is queued, and keys typed meanwhile are dropped; the signals still act.
  clock_.pause();
  while (started_ && !finished_ && tooSmall()) {
    if (!noticeShown_) showTooSmallNotice();
    waitForInput(std::numeric_limits<double>::infinity());
    std::deque<std::string> dropped;
    readInput(dropped);
    // The queue that filled up was the hold's own: the rest of a paste is dropped too.
    inputHeldBack_ = false;
    // Nor does a key begun meanwhile count: an Esc would end the game once the clock
    // runs, and on the stopped clock its delay would never pass.
    decoder_.take(true);
    // A stop and resume meanwhile gives the clock back; the hold takes it again.
    clock_.pause();
    if (pendingResize || pendingRepaint) takeNewSize();
  }
  clock_.resume();
}

void TerminalMachine::takeNewSize() {
  const bool repaint = pendingRepaint;
  pendingResize = 0;
  pendingRepaint = 0;
  winsize size{};
  const int oldHeight = height_, oldWidth = width_;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    height_ = size.ws_row;
    width_ = size.ws_col;
  }
  // A resize signal without a new size (a flood of them) leaves the screen as it is.
  if (!repaint && height_ == oldHeight && width_ == oldWidth) return;
  // Whatever the terminal did with its contents, the whole screen is drawn afresh.
  send(terminal_->resetAndClear());
  presenter_->invalidate();
  noticeShown_ = false;
  shownVersion_ = ~std::uint64_t{0};
}

void TerminalMachine::showTooSmallNotice() {
  // The program is held meanwhile; its screen comes back whole once there is room. The
  // notice has colours of its own, light grey on black as the clear left the screen, so a
  // terminal whose own colours are dark on light shows it whole.
  static constexpr const char* notice[] = {
      "Het venster is te klein.", "KAVOR heeft minstens 80 kolommen", "en 25 regels nodig."};
  noticeShown_ = true;
  const TerminalCapabilities& caps = terminal_->capabilities();
  std::string bytes = terminal_->resetAndClear() + caps.hideCursor;
  if (caps.colours > 0) {
    bytes += caps.foreground(terminalColourOf(7, caps.colours)) +
             caps.background(terminalColourOf(0, caps.colours));
  }
  const int top = std::max(0, (height_ - 3) / 2);
  for (int line = 0; line < 3 && top + line < height_; ++line) {
    const std::string text = std::string(notice[line]).substr(0, static_cast<std::size_t>(width_));
    bytes += caps.moveTo(top + line, std::max(0, (width_ - static_cast<int>(text.size())) / 2));
    bytes += text;
  }
  send(bytes + caps.resetAttributes);
  presenter_->invalidate();
  shownVersion_ = ~std::uint64_t{0};
}

void TerminalMachine::ringBell() {
  if (!started_ || finished_) return;
  send(terminal_->bellSequence());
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

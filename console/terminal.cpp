/*
 * Drives a full-screen text console on a real terminal through curses, and gives the terminal back
 * however the run ends. start() checks the terminal, saves its modes and size, then installs
 * modes, colours, key sequences, signal handlers and sound; finish() undoes this. Input bypasses
 * curses: raw bytes go from read() to the key decoder, with a timeout that settles a lone Escape.
 * Output goes through present(), which draws just the cells that differ from the copy in shown_.
 * Handlers for ending, stop and resize signals set flags, which the input, wait and present calls
 * act on in ordinary context, where curses may be used.
 */
#include "console/terminal.h"

#include <curses.h>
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

#include "console/cp437.h"
#include "console/speaker.h"

#if defined(__SANITIZE_ADDRESS__)
// terminfo keeps its parsed entries for the life of the process, by design.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libtinfo.so\nleak:libncursesw.so\n";
}
#endif

namespace console {

namespace {

// Signal handlers only record; the console acts at its next wait.
volatile sig_atomic_t pendingSignal = 0;
// Set by a window change, by SIGCONT and by suspend(); present() clears it and repaints
// everything.
volatile sig_atomic_t pendingResize = 0;
volatile sig_atomic_t pendingSuspend = 0;

// A later signal overwrites an earlier one not yet acted on; 0 stands for none, which no real
// signal number equals.
extern "C" void recordSignal(int signal) {
  pendingSignal = signal;
}
extern "C" void recordResize(int) {
  pendingResize = 1;
}
extern "C" void recordSuspend(int) {
  pendingSuspend = 1;
}

// What a crash needs to give the terminal back, prepared while the program is well:
// a handler of a fatal signal may only write bytes and set modes.
char emergencyReset[256];
std::size_t emergencyResetLength = 0;
termios emergencyModes{};
volatile sig_atomic_t emergencyArmed = 0;

// Uses only calls that are allowed in a signal handler, so no curses and no allocation. The flag
// is cleared first so the reset is written once. Raising the signal again under its default action
// ends the process with the status of the real crash.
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

// PC colour numbers (bit 0 blue, bit 1 green, bit 2 red) to curses' ANSI order.
constexpr short ansiOf[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                             COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The PC text-mode palette in the xterm 256-colour cube and grey ramp, so that brown is
// brown and the user's own palette is left alone.
constexpr short classic256[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                  240, 63, 83, 87, 203, 207, 227, 231};

// Where the locale cannot show the code page's glyphs: the terminal's line-drawing set
// for lines and shades, and the nearest plain letter for the rest.
chtype fallbackOf(std::uint8_t byte) {
  // Single, double and mixed line pieces fold onto one glyph each. The ACS_ values come from a
  // table that curses fills when it opens the screen, so this gives right results only after
  // newterm().
  switch (byte) {
    case 0xC4:
    case 0xCD:
      return ACS_HLINE;
    case 0xB3:
    case 0xBA:
      return ACS_VLINE;
    case 0xDA:
    case 0xC9:
    case 0xD5:
    case 0xD6:
      return ACS_ULCORNER;
    case 0xBF:
    case 0xBB:
    case 0xB7:
    case 0xB8:
      return ACS_URCORNER;
    case 0xC0:
    case 0xC8:
    case 0xD3:
    case 0xD4:
      return ACS_LLCORNER;
    case 0xD9:
    case 0xBC:
    case 0xBD:
    case 0xBE:
      return ACS_LRCORNER;
    case 0xC3:
    case 0xC7:
    case 0xCC:
    case 0xC6:
      return ACS_LTEE;
    case 0xB4:
    case 0xB6:
    case 0xB9:
    case 0xB5:
      return ACS_RTEE;
    case 0xC2:
    case 0xCB:
    case 0xD1:
    case 0xD2:
      return ACS_TTEE;
    case 0xC1:
    case 0xCA:
    case 0xCF:
    case 0xD0:
      return ACS_BTEE;
    case 0xC5:
    case 0xCE:
    case 0xD8:
    case 0xD7:
      return ACS_PLUS;
    case 0xB0:
    case 0xB1:
    case 0xB2:
      return ACS_CKBOARD;
    case 0xDB:
    case 0xDC:
    case 0xDD:
    case 0xDE:
    case 0xDF:
      return ACS_BLOCK;
    default:
      break;
  }
  if (byte >= 0x20 && byte < 0x7F) return byte;
  static constexpr char letters[] = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--%%!<>";
  // The - 1 leaves out the string's closing zero. Byte 0x81 gives index 1, the letter 'u'; a byte
  // past the end of the table falls through to the cases below.
  if (byte >= 0x80 && byte - 0x80 < static_cast<int>(sizeof letters) - 1) {
    return static_cast<unsigned char>(letters[byte - 0x80]);
  }
  if (byte == 0xE1) return 's';
  return byte == 0 || byte == 0xFF ? ' ' : '?';
}

// Seconds since local midnight, with the fraction: 01:01:01.5 gives 3600 + 60 + 1 + 0.5 = 3661.5.
double timeOfDayNow() {
  timespec real{};
  clock_gettime(CLOCK_REALTIME, &real);
  tm local{};
  localtime_r(&real.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + real.tv_nsec / 1e9;
}

// tigetstr() answers null for a capability the terminal lacks and the pointer -1 for a name that
// is no string capability; neither may be dereferenced.
bool capabilityPresent(const char* value) {
  return value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0';
}

// Needs setupterm() to have run. An absent capability gives an empty string, so callers can append
// or test it without a special case.
std::string terminfoString(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  return capabilityPresent(value) ? std::string(value) : std::string();
}

// Goes past the buffers of curses and stdio, straight to the descriptor. Short writes continue
// where they stopped and interrupted ones are retried; any other failure drops the rest silently.
void writeToTerminal(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

TerminalMachine::TerminalMachine()
    : tones_(std::make_unique<SilentToneQueue>()),
      startInstant_(std::chrono::steady_clock::now()),
      startSeconds_(timeOfDayNow()) {}

TerminalMachine::~TerminalMachine() {
  finish();
}

// The time of day is read once and then advanced by the steady clock, so a change of the system
// clock cannot make time jump. It does not wrap at midnight: a start at 86390 gives 86410 twenty
// seconds later.
double TerminalMachine::now() {
  const std::chrono::duration<double> since = std::chrono::steady_clock::now() - startInstant_;
  return startSeconds_ + since.count();
}

// Each check that can throw comes before started_ is set, so after a ConsoleError finish() has
// nothing to undo. The order below matters: modes and size are saved before they are changed.
void TerminalMachine::start() {
  if (started_) return;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw ConsoleError("needs a terminal: standard input and output must both be a terminal");
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    throw ConsoleError("TERM is not set, so the kind of terminal is unknown");
  }
  // With a status pointer setupterm() returns an error; without one it would print a message and
  // exit the program itself.
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
    throw ConsoleError(std::string("unknown terminal type '") + term + "' (TERM)");
  }
  const bool canPlace = capabilityPresent(tigetstr(const_cast<char*>("cup")));
  const int rowsAtStart = tigetnum(const_cast<char*>("lines"));
  (void)rowsAtStart;
  if (!canPlace) {
    throw ConsoleError(std::string("the terminal '") + term + "' cannot place the cursor");
  }

  // Answers for the locale in force now, so the locale must be set before start(). The result
  // picks both the glyphs drawn and the way key bytes are decoded.
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  // Milliseconds, as curses reads it: 50 gives 0.05 seconds. Text that is no number, zero and
  // negative values keep the default.
  if (const char* delay = std::getenv("ESCDELAY")) {
    const int ms = std::atoi(delay);
    if (ms > 0) escapeDelay_ = ms / 1000.0;
  }

  // Must come before newterm(), which may already change the modes.
  haveOriginalModes_ = tcgetattr(STDIN_FILENO, &originalModes_) == 0;
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    throw ConsoleError(std::string("cannot open the terminal '") + term + "'");
  }
  started_ = true;
  finished_ = false;

  getmaxyx(stdscr, originalRows_, originalColumns_);
  configureTerminalModes();
  configureColours();
  loadKeySequences();

  // Installed after newterm() so that they replace the handlers curses sets up for itself.
  // SA_RESTART is not given, so a blocked call returns with EINTR and the flag gets noticed.
  struct sigaction action {};
  action.sa_handler = recordSignal;
  sigemptyset(&action.sa_mask);
  for (int s : endingSignals) sigaction(s, &action, nullptr);
  action.sa_handler = recordResize;
  sigaction(SIGWINCH, &action, nullptr);
  sigaction(SIGCONT, &action, nullptr);  // Repaint after any stop, also one not ours.
  action.sa_handler = recordSuspend;
  sigaction(SIGTSTP, &action, nullptr);
  armEmergencyReset();

  // curs_set() returns the earlier visibility, or -1 when the terminal cannot change it; finish()
  // and suspend() then fall back to the normal cursor.
  originalCursor_ = curs_set(0);

  // Sound libraries report on stderr while they probe devices; on the terminal that would
  // tear the screen, so stderr stays off it until the screen is given back.
  if (isatty(STDERR_FILENO)) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // The copy is numbered 3 or higher, clear of the standard descriptors. If it cannot be made,
    // stderr is left as it is, since there would be no way to put it back.
    savedStderr_ = null >= 0 ? fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3) : -1;
    if (savedStderr_ >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  tones_ = openSpeaker();

  if (originalRows_ < Rows || originalColumns_ < Columns) {
    // The standard window-size request; terminals that do not honour it ignore it.
    writeToTerminal("\x1b[8;" + std::to_string(Rows) + ";" + std::to_string(Columns) + "t");
    // Makes finish() ask for the original size again. If the terminal does resize, SIGWINCH
    // arrives and present() picks up the new size.
    askedForSize_ = true;
  }
  repaintAll();
}

void TerminalMachine::armEmergencyReset() {
  std::string reset;
  for (const char* name : {"sgr0", "cnorm", "rmcup"}) reset += terminfoString(name);
  // Runs before start() sends its size request, so the size test predicts that request while
  // askedForSize_ is still false.
  if (askedForSize_ || originalRows_ < Rows || originalColumns_ < Columns) {
    reset +=
        "\x1b[8;" + std::to_string(originalRows_) + ";" + std::to_string(originalColumns_) + "t";
  }
  emergencyResetLength = std::min(reset.size(), sizeof emergencyReset);
  std::memcpy(emergencyReset, reset.data(), emergencyResetLength);
  if (haveOriginalModes_) emergencyModes = originalModes_;
  // Set after the bytes and modes are ready and before the handlers go in, so a handler never sees
  // half-prepared data.
  emergencyArmed = 1;
  struct sigaction action {};
  action.sa_handler = restoreAndDie;
  sigemptyset(&action.sa_mask);
  // The handler is removed as it is entered, so a second fault inside it cannot loop.
  action.sa_flags = SA_RESETHAND;
  for (int s : fatalSignals) sigaction(s, &action, nullptr);
}

void TerminalMachine::configureTerminalModes() {
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);  // Keys are decoded by the console itself, from the raw bytes.
  // Stops curses from checking for waiting input during a refresh, which could cut a screen update
  // short.
  typeahead(-1);
  meta(stdscr, TRUE);

  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) == 0) {
    // Ctrl+C and Ctrl+Z keep their signals; flow control and the other special characters
    // go, so Ctrl+S, Ctrl+Q, Ctrl+V, Ctrl+O and Ctrl+Y reach the program as keys.
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
    // Clearing ICANON is what gives VMIN and VTIME below their meaning; ISIG keeps Ctrl+C and
    // Ctrl+Z as signals.
    modes.c_lflag &= ~static_cast<tcflag_t>(IEXTEN | ICANON | ECHO);
    modes.c_lflag |= ISIG;
#ifdef VDSUSP
    modes.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
    modes.c_cc[VLNEXT] = _POSIX_VDISABLE;
    modes.c_cc[VDISCARD] = _POSIX_VDISABLE;
    modes.c_cc[VSTART] = _POSIX_VDISABLE;
    modes.c_cc[VSTOP] = _POSIX_VDISABLE;
    // With both at 0, read() returns at once with whatever is there, even nothing. readInput()
    // relies on this to never block.
    modes.c_cc[VMIN] = 0;
    modes.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  }
  def_prog_mode();  // So that a resume after Ctrl+Z brings back these modes, not curses' own.
}

void TerminalMachine::configureColours() {
  if (!has_colors()) {
    colours_ = 0;
    return;
  }
  start_color();
  // Sixteen foregrounds on eight backgrounds take 128 pairs, hence that limit. A terminal with
  // fewer pairs gets the 8-colour layout of 64, where bold stands in for the bright colours.
  colours_ = COLORS >= 256 && COLOR_PAIRS >= 128  ? 256
             : COLORS >= 16 && COLOR_PAIRS >= 128 ? 16
                                                  : 8;
  const int foregrounds = colours_ == 8 ? 8 : 16;
  // Pair 0 is black on black; it cannot be set by init_pair.
  assume_default_colors(colours_ == 256 ? classic256[0] : COLOR_BLACK,
                        colours_ == 256 ? classic256[0] : COLOR_BLACK);
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < foregrounds; ++fg) {
      const int pair = fg + foregrounds * bg;
      if (pair == 0) continue;
      short f, b;
      if (colours_ == 256) {
        f = classic256[fg];
        b = classic256[bg];
      } else {
        // The low three bits are reordered and the bright bit is kept: PC colour 9 is ansiOf[1],
        // COLOR_BLUE or 4, plus 8, which makes 12.
        f = static_cast<short>(ansiOf[fg & 7] + (fg & 8));
        b = ansiOf[bg];
      }
      init_pair(static_cast<short>(pair), f, b);
    }
  }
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
  // Built last, since it needs utf8_ and the complete list of sequences.
  decoder_ =
      KeyDecoder(std::move(sequences), utf8_ ? InputEncoding::utf8 : InputEncoding::singleByte);
}

// Called in ordinary context, never from a handler, so it may use curses and close the sound. A
// stop is handled before an ending signal. _Exit() runs no destructors, which is why finish() is
// called by hand first; SIGTERM, 15, gives exit status 143.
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
  curs_set(originalCursor_ >= 0 ? originalCursor_ : 1);
  endwin();
  if (haveOriginalModes_) tcsetattr(STDIN_FILENO, TCSADRAIN, &originalModes_);
  // The terminal is already restored here, so a crash must not write the reset a second time.
  emergencyArmed = 0;

  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
  sigset_t tstp, previous;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  // The default action must be in place and the signal unblocked, or raise() would not stop the
  // process here.
  sigprocmask(SIG_UNBLOCK, &tstp, &previous);
  ::raise(SIGTSTP);  // Stops here until SIGCONT.
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  action.sa_handler = recordSuspend;
  sigaction(SIGTSTP, &action, nullptr);

  // Moving the start forward by the length of the stop hides it from now(): after 30 seconds
  // stopped, now() goes on from the value it had.
  startInstant_ += std::chrono::steady_clock::now() - stoppedAt;
  reset_prog_mode();
  emergencyArmed = 1;
  // Unknown, so the next present() sets the cursor again whatever it was before.
  shownCursor_ = -1;
  pendingResize = 1;  // The size may have changed meanwhile; this also repaints everything.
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
      // A short read means the input is drained; a full buffer may have more behind it.
      if (static_cast<std::size_t>(n) < sizeof bytes) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  const double t = now();
  if (any) lastInputAt_ = t;
  // An Escape byte may be the key itself or the start of a sequence. With the default delay, one
  // that came at 10.000 counts as complete from 10.025; bytes read in this call restart the delay.
  const bool idle = decoder_.hasPartial() && t - lastInputAt_ >= escapeDelay_;
  for (std::string& key : decoder_.take(idle)) keys.push_back(std::move(key));
}

void TerminalMachine::waitForInput(double deadline) {
  actOnSignals();
  // Wakes early enough for the next readInput() to settle a pending Escape even when no further
  // byte comes.
  if (decoder_.hasPartial()) deadline = std::min(deadline, lastInputAt_ + escapeDelay_);
  const double seconds = deadline - now();
  if (seconds <= 0) return;
  timespec timeout{};
  timeout.tv_sec = static_cast<time_t>(seconds);
  // The whole seconds are split off: 1.25 becomes 1 second and 250000000 nanoseconds.
  timeout.tv_nsec = static_cast<long>((seconds - std::floor(seconds)) * 1e9);
  pollfd input{STDIN_FILENO, POLLIN, 0};
  const int ready = ppoll(&input, 1, &timeout, nullptr);
  if (ready > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    // The terminal has gone away: end as on a hang-up.
    pendingSignal = SIGHUP;
  }
  // A signal ends ppoll() early, so what its handler recorded is acted on here without waiting for
  // the deadline.
  actOnSignals();
}

// Must use the same formula as configureColours(). Foreground 14 on background 1 is pair 14 + 16 =
// 30; with 8 colours it is (14 & 7) + 8 = 14, and attributesOf() adds bold for the lost bright
// bit.
int TerminalMachine::colourPairOf(std::uint8_t attr) const {
  const int foregrounds = colours_ == 8 ? 8 : 16;
  const int fg = colours_ == 8 ? foregroundOf(attr) & 7 : foregroundOf(attr);
  return fg + foregrounds * backgroundOf(attr);
}

unsigned long TerminalMachine::attributesOf(std::uint8_t attr) const {
  unsigned long attributes = 0;
  if (blinks(attr)) attributes |= A_BLINK;
  if (colours_ == 0) {
    // Without colour, light backgrounds (the answer field, the verdict) show in reverse.
    if (backgroundOf(attr) >= 6 || backgroundOf(attr) == 3) attributes |= A_REVERSE;
    if (foregroundOf(attr) >= 8) attributes |= A_BOLD;
  } else if (colours_ == 8 && foregroundOf(attr) >= 8) {
    attributes |= A_BOLD;
  }
  return attributes;
}

// Rows and columns count from 1 here and from 0 in curses. Results are ignored: in a window of
// exactly the needed size, curses reports an error for the bottom right cell although it places
// the character.
void TerminalMachine::drawCell(int row, int column, const Cell& cell) {
  const auto pair = static_cast<short>(colours_ ? colourPairOf(cell.attr) : 0);
  if (!utf8_) {
    mvaddch(row - 1, column - 1,
            fallbackOf(cell.ch) | static_cast<chtype>(attributesOf(cell.attr)) | COLOR_PAIR(pair));
    return;
  }
  wchar_t text[2] = {static_cast<wchar_t>(codePointOf(cell.ch)), L'\0'};
  cchar_t glyph{};
  setcchar(&glyph, text, static_cast<attr_t>(attributesOf(cell.attr)), pair, nullptr);
  mvadd_wch(row - 1, column - 1, &glyph);
}

// Distrusts both copies of the screen: presentedOnce_ makes present() draw each cell again, and
// clearok() makes curses clear the terminal at the next refresh.
void TerminalMachine::repaintAll() {
  shownVersion_ = ~std::uint64_t{0};
  presentedOnce_ = false;
  clearok(curscr, TRUE);
}

void TerminalMachine::present(const Screen& screen) {
  actOnSignals();
  if (!started_ || finished_) return;
  if (pendingResize) {
    pendingResize = 0;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      // Input does not go through curses, so it has to be told the new size here.
      resizeterm(size.ws_row, size.ws_col);
    }
    erase();
    repaintAll();
  }
  // The version alone decides, so a change of the cursor shows only if it also changes the
  // version.
  if (presentedOnce_ && screen.version() == shownVersion_) return;
  int maxRows = 0, maxColumns = 0;
  getmaxyx(stdscr, maxRows, maxColumns);
  if (maxRows < Rows || maxColumns < Columns) {
    showTooSmallNotice(maxRows, maxColumns);
    return;
  }
  if (tooSmall_) {
    tooSmall_ = false;
    erase();
    presentedOnce_ = false;
  }
  for (int row = 1; row <= Rows; ++row) {
    for (int column = 1; column <= Columns; ++column) {
      const Cell& cell = screen.at(row, column);
      Cell& shown = shown_[row - 1][column - 1];
      if (presentedOnce_ && shown == cell) continue;
      shown = cell;
      drawCell(row, column, cell);
    }
  }
  presentedOnce_ = true;
  shownVersion_ = screen.version();
  const int cursor = screen.cursorVisible() ? 1 : 0;
  // A cursor past the last column is held on it: column Columns + 1 ends at index Columns - 1.
  move(screen.cursorRow() - 1, std::min(screen.cursorColumn(), Columns) - 1);
  if (cursor != shownCursor_) {
    curs_set(cursor);
    shownCursor_ = cursor;
  }
  refresh();
}

void TerminalMachine::showTooSmallNotice(int height, int width) {
  // The program goes on underneath; its screen comes back whole once there is room.
  static constexpr const char* notice[] = {
      "Het venster is te klein.", "KAVOR heeft minstens 80 kolommen", "en 25 regels nodig."};
  tooSmall_ = true;
  // Keeps present() from taking its early return, so the whole screen is drawn once there is room.
  presentedOnce_ = false;
  erase();
  // Centres three lines and cuts them to the window: height 10 starts at row 3, and the 24 letters
  // of the first line start at column 8 of 40. The texts are plain ASCII, so bytes equal columns.
  const int top = std::max(0, (height - 3) / 2);
  for (int line = 0; line < 3 && top + line < height; ++line) {
    const std::string text = std::string(notice[line]).substr(0, static_cast<std::size_t>(width));
    mvaddstr(top + line, std::max(0, (width - static_cast<int>(text.size())) / 2), text.c_str());
  }
  if (shownCursor_ != 0) {
    curs_set(0);
    shownCursor_ = 0;
  }
  refresh();
}

void TerminalMachine::ringBell() {
  if (started_ && !finished_) beep();
}

// Does its work once; later calls, also the destructor's, return at once. started_ stays true, so
// a finished machine cannot be started again.
void TerminalMachine::finish() {
  if (!started_ || finished_) return;
  finished_ = true;
  emergencyArmed = 0;
  // Done while stderr is still redirected, so messages from the closing sound library stay off the
  // terminal.
  tones_ = std::make_unique<SilentToneQueue>();  // Closes the sound device: silence.
  curs_set(originalCursor_ >= 0 ? originalCursor_ : 1);
  endwin();
  if (askedForSize_) {
    writeToTerminal("\x1b[8;" + std::to_string(originalRows_) + ";" +
                    std::to_string(originalColumns_) + "t");
  }
  // After endwin(), which sets the modes curses remembered; the ones saved by start() must have
  // the last word.
  if (haveOriginalModes_) tcsetattr(STDIN_FILENO, TCSADRAIN, &originalModes_);
  if (savedStderr_ >= 0) {
    dup2(savedStderr_, STDERR_FILENO);
    ::close(savedStderr_);
    savedStderr_ = -1;
  }
}

}  // namespace console

#include "terminal/terminal_description.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "console/console.h"

// Last: its capability names are macros.
#include <term.h>

#if defined(__SANITIZE_ADDRESS__)
// terminfo keeps its parsed entry for the life of the process, by design; beside the one
// call that loads it, so that every program that loads an entry has it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libtinfo.so\n";
}
#endif

namespace console {

namespace {

bool capabilityPresent(const char* value) {
  return value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0';
}

// Where tputs() hands its bytes; it takes no context of its own.
std::string* paddedOutput = nullptr;

int appendPadded(int c) {
  paddedOutput->push_back(static_cast<char>(c));
  return c;
}

// No real terminal needs a pause longer than this after a capability; an entry that asks
// for more would stall every frame, or flood the line with pad characters.
constexpr double LongestPaddingMs = 50;

// `text` without the padding ("$<5>", "$<2.5*/>") that is not to be sent: every one
// where pausing would mean sleeping (the entry has no pad character), else those over
// LongestPaddingMs.
std::string withoutLongPadding(const char* text, bool sleepsToPad) {
  std::string kept;
  for (const char* at = text; *at != '\0';) {
    if (at[0] == '$' && at[1] == '<') {
      const char* end = at + 2;
      while (std::isdigit(static_cast<unsigned char>(*end)) || *end == '.') ++end;
      const char* digitsEnd = end;
      while (*end == '*' || *end == '/') ++end;
      if (*end == '>' && digitsEnd > at + 2) {
        if (!sleepsToPad && std::strtod(at + 2, nullptr) <= LongestPaddingMs) {
          kept.append(at, end + 1);
        }
        at = end + 1;
        continue;
      }
    }
    kept += *at++;
  }
  return kept;
}

// The capability as the terminal must get it: terminfo's padding ("$<5>") becomes the
// entry's pad characters where the line's speed needs them, and nothing elsewhere.
std::string padded(const char* text) {
  const std::string sendable = withoutLongPadding(text, tigetflag(const_cast<char*>("npc")) > 0);
  std::string out;
  paddedOutput = &out;
  const int result = tputs(sendable.c_str(), 1, appendPadded);
  paddedOutput = nullptr;
  return result < 0 ? sendable : out;
}

std::string rawString(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  return capabilityPresent(value) ? std::string(value) : std::string();
}

std::string terminfoString(const char* name) {
  const std::string raw = rawString(name);
  return raw.empty() ? raw : padded(raw.c_str());
}

// A parameterised capability, filled in for each use: the presenter asks for one at every
// jump of the cursor and change of colour, so what can be decided once is.
class Parameterised {
 public:
  explicit Parameterised(std::string capability)
      : capability_(std::move(capability)),
        padding_(capability_.find("$<") != std::string::npos),
        // The cursor address of every ANSI terminal, written out here without terminfo's
        // interpreter.
        ansiMove_(capability_ == "\x1b[%i%p1%d;%p2%dH") {}

  // Its arguments filled in and its padding processed; without padding tputs() would send
  // the text as it is.
  std::string operator()(long first, long second = 0) const {
    if (capability_.empty()) return "";
    if (ansiMove_) {
      return "\x1b[" + std::to_string(first + 1) + ";" + std::to_string(second + 1) + "H";
    }
    const char* text = tiparm(capability_.c_str(), first, second);
    if (text == nullptr) return "";
    return padding_ ? padded(text) : std::string(text);
  }

 private:
  std::string capability_;
  bool padding_, ansiMove_;
};

int terminfoNumber(const char* name) {
  const int value = tigetnum(const_cast<char*>(name));
  return value > 0 ? value : 0;
}

bool terminfoFlag(const char* name) {
  return tigetflag(const_cast<char*>(name)) > 0;
}

TerminalCapabilities capabilitiesOfTerminal(TerminalChoices choices) {
  TerminalCapabilities caps;
  const std::string cup = rawString("cup");
  caps.moveTo = [move = Parameterised(cup)](int row, int column) { return move(row, column); };
  const std::string setaf = rawString("setaf"), setab = rawString("setab");
  const int colours = terminfoNumber("colors");
  // Direct-colour entries take a colour number below 8 as ANSI and above it as RGB: for
  // them only the eight ANSI colours are colour numbers.
  caps.colours = setaf.empty() || setab.empty() || choices.noColour ? 0
                 : colours > 256                                    ? 8
                 : colours == 256                                   ? 256
                 : colours >= 16                                    ? 16
                 : colours >= 8                                     ? 8
                                                                    : 0;
  caps.foreground = [set = Parameterised(setaf)](int colour) { return set(colour); };
  caps.background = [set = Parameterised(setab)](int colour) { return set(colour); };
  caps.resetAttributes = terminfoString("sgr0");
  caps.bold = terminfoString("bold");
  caps.blink = terminfoString("blink");
  caps.reverse = terminfoString("rev");
  caps.hideCursor = terminfoString("civis");
  caps.showCursor = terminfoString("cnorm");
  caps.moveLeft = terminfoString("cub1");
  caps.utf8 = choices.utf8;
  caps.yellowIsBrown = choices.linuxConsole;
  caps.latinSet = choices.utf8 ? 0 : choices.latinSet;
  const std::string acsc = rawString("acsc");
  if (!acsc.empty()) {
    caps.enterLineDrawing = terminfoString("smacs");
    caps.exitLineDrawing = terminfoString("rmacs");
    // The terminal's own characters for the line-drawing glyphs, by their VT100 names.
    for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) caps.lineDrawing[acsc[i]] = acsc[i + 1];
  }
  caps.lastCellSafe = !terminfoFlag("am") || terminfoFlag("xenl");
  return caps;
}

std::vector<KeySequence> keySequencesOfTerminal() {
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
    std::string bytes = rawString(c.name);
    // Only escape sequences: a terminal whose Home key is a control character would
    // otherwise take that character away from the keyboard.
    if (bytes.size() > 1 && bytes[0] == '\x1b') sequences.push_back({bytes, c.key});
  }
  for (int n = 0; n < 10; ++n) {
    const std::string name = "kf" + std::to_string(n + 1);
    std::string bytes = rawString(name.c_str());
    if (bytes.size() > 1 && bytes[0] == '\x1b') {
      sequences.push_back({bytes, extendedKey(static_cast<unsigned char>(scan::f1 + n))});
    }
  }
  return sequences;
}

// Whether `capability` uses a parameter as text (%s, %l). The program passes numbers only,
// which tiparm() would then follow as pointers.
bool takesTextParameter(const std::string& capability) {
  for (std::size_t at = 0; at + 1 < capability.size(); ++at) {
    if (capability[at] != '%') continue;
    std::size_t next = at + 1;
    if (capability[next] == '%') {
      at = next;
      continue;
    }
    if (capability[next] == 'l') return true;
    // printf's %[[:]flags][width[.precision]]s; only after ':' are '-' and '+' flags, not
    // arithmetic.
    const bool colon = capability[next] == ':';
    if (colon) ++next;
    const char* flags = colon ? "-+# " : "# ";
    while (next < capability.size() && std::strchr(flags, capability[next]) != nullptr) ++next;
    while (
        next < capability.size() &&
        (std::isdigit(static_cast<unsigned char>(capability[next])) || capability[next] == '.')) {
      ++next;
    }
    if (next < capability.size() && capability[next] == 's') return true;
  }
  return false;
}

// Why setupterm() found no entry, as it was: `status` is what it reported.
std::string entryProblem(const char* name, int status) {
  const std::string term = std::string("'") + name + "'";
  if (status == 1)
    return "the terminal " + term + " (TERM) is a printing terminal, without a screen";
  if (status == -1) return "no terminal descriptions (terminfo) were found for " + term + " (TERM)";
  // A missing entry and one that could not be opened look alike to setupterm().
  const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (probe < 0 && (errno == EMFILE || errno == ENFILE)) {
    return "cannot open the description of the terminal " + term + ": " + std::strerror(errno);
  }
  if (probe >= 0) ::close(probe);
  return "unknown terminal type " + term + " (TERM)";
}

int positiveNumber(const char* text) {
  if (text == nullptr) return 0;
  const int value = std::atoi(text);
  return value > 0 ? value : 0;
}

}  // namespace

TerminalDescription TerminalDescription::load(const char* term, int fd, TerminalChoices choices) {
  const char* name = term != nullptr ? term : std::getenv("TERM");
  if (name == nullptr || *name == '\0') {
    throw ConsoleError("TERM is not set, so the kind of terminal is unknown");
  }
  int status = 0;
  if (setupterm(const_cast<char*>(name), fd, &status) != 0) {
    throw ConsoleError(entryProblem(name, status));
  }
  if (rawString("cup").empty()) {
    throw ConsoleError(std::string("the terminal '") + name + "' cannot place the cursor");
  }
  for (const char* parameterised : {"cup", "setaf", "setab"}) {
    if (takesTextParameter(rawString(parameterised))) {
      throw ConsoleError(std::string("the description of the terminal '") + name +
                         "' is unusable: its " + parameterised +
                         " takes text where a number belongs");
    }
  }
  TerminalDescription description;
  description.capabilities_ = capabilitiesOfTerminal(choices);
  description.entryKeys_ = keySequencesOfTerminal();
  const std::string smcup = terminfoString("smcup"), rmcup = terminfoString("rmcup");
  // Half an alternate screen is none: the user's screen would not come back.
  if (!smcup.empty() && !rmcup.empty()) {
    description.enterAlternate_ = smcup;
    description.exitAlternate_ = rmcup;
  }
  // Application mode only where it can be left again.
  const std::string smkx = terminfoString("smkx"), rmkx = terminfoString("rmkx");
  if (!smkx.empty() && !rmkx.empty()) {
    description.keypadOn_ = smkx;
    description.keypadOff_ = rmkx;
  }
  // The line-drawing set must be made available before smacs can select it; where the
  // locale shows the glyphs themselves it is never selected.
  if (!choices.utf8 && !description.capabilities_.enterLineDrawing.empty()) {
    description.enableLineDrawing_ = terminfoString("enacs");
  }
  description.clear_ = terminfoString("clear");
  const std::string bel = terminfoString("bel");
  description.bell_ = bel.empty() ? std::string("\a") : bel;
  description.lines_ = terminfoNumber("lines");
  description.columns_ = terminfoNumber("cols");
  return description;
}

const std::vector<KeySequence>& TerminalDescription::keySequences() const {
  if (keys_.empty()) {
    std::vector<KeySequence> common = commonSequences();
    keys_.reserve(entryKeys_.size() + common.size());
    keys_ = entryKeys_;
    for (KeySequence& sequence : common) keys_.push_back(std::move(sequence));
  }
  return keys_;
}

std::string TerminalDescription::clearInGreyOnBlack() const {
  // Where the clear fills with the current colours, the cells that the presenter never
  // writes (the last one, where writing it would scroll) are the program's light grey on
  // black too.
  std::string bytes = capabilities_.resetAttributes;
  if (capabilities_.colours > 0) {
    bytes += capabilities_.foreground(terminalColourOf(7, capabilities_.colours)) +
             capabilities_.background(terminalColourOf(0, capabilities_.colours));
  }
  return bytes + clear_ + capabilities_.resetAttributes;
}

std::string TerminalDescription::resetAndClear() const {
  // Some entries clear with a full reset, which also forgets the line-drawing set.
  return clearInGreyOnBlack() + enableLineDrawing_;
}

std::string TerminalDescription::takeOver() const {
  // The enhancement is asked about on the screen the program uses: the main and the
  // alternate screen keep separate keyboard settings.
  return enterAlternate_ + keypadOn_ + resetAndClear() + capabilities_.hideCursor +
         KeyboardEnhancementQuery;
}

std::string TerminalDescription::giveBack(bool keyboardEnhanced) const {
  std::string bytes = keyboardEnhanced ? KeyboardEnhancementPop : "";
  bytes += capabilities_.exitLineDrawing + capabilities_.resetAttributes;
  // As the program's last screen would show, without that screen ever being presented:
  // cleared in light grey on black, the cursor at the top left.
  bytes += clearInGreyOnBlack();
  return bytes + keypadOff_ + capabilities_.showCursor + exitAlternate_;
}

TerminalSize usableSize(int reportedRows, int reportedColumns, const char* linesVariable,
                        const char* columnsVariable, int entryLines, int entryColumns) {
  auto pick = [](int reported, int variable, int entry, int standard) {
    return reported > 0 ? reported : variable > 0 ? variable : entry > 0 ? entry : standard;
  };
  return {pick(reportedRows, positiveNumber(linesVariable), entryLines, Rows),
          pick(reportedColumns, positiveNumber(columnsVariable), entryColumns, Columns)};
}

}  // namespace console

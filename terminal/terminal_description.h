// The terminal in use as its terminfo entry describes it: what the presenter may send, the
// bytes that take the terminal over and give it back, and the keys it sends.
#pragma once

#include <string>
#include <vector>

#include "terminal/key_decoder.h"
#include "terminal/screen_presenter.h"

namespace console {

// How the run asks for the terminal to be used, from the locale and the environment.
struct TerminalChoices {
  bool utf8 = true;           // the locale's character set is UTF-8
  int latinSet = 0;           // else ISO-8859-1 (1), ISO-8859-15 (15), or neither (0)
  bool noColour = false;      // NO_COLOR is set and not empty
  bool linuxConsole = false;  // the terminal is a Linux virtual console: its colour 3 is brown
};

// The progressive keyboard enhancement ("disambiguate escape codes"): asked about at the
// take-over, pushed when the terminal answers, popped before the terminal is given back.
inline constexpr const char* KeyboardEnhancementQuery = "\x1b[?u";
inline constexpr const char* KeyboardEnhancementPush = "\x1b[>1u";
inline constexpr const char* KeyboardEnhancementPop = "\x1b[<u";

// Every string is ready to send: parameters filled in and terminfo's padding processed,
// so no "$<..>" reaches the terminal.
class TerminalDescription {
 public:
  // Loads the terminfo entry `term` (nullptr: the one $TERM names) for the terminal on
  // `fd`, which may be any descriptor. Throws ConsoleError when the entry is unknown or
  // cannot place the cursor. The entry stays the process's current one: load one
  // description at a time.
  static TerminalDescription load(const char* term, int fd, TerminalChoices choices);

  const TerminalCapabilities& capabilities() const { return capabilities_; }
  // The entry's keys first, then the sequences common to terminals; made at the first
  // call, which need not wait for the title.
  const std::vector<KeySequence>& keySequences() const;

  // The alternate screen where there is one, the keypad in application mode where the
  // entry has one (its keys are then the entry's own), the screen cleared, the
  // line-drawing set made available where it is used, the cursor hidden, and the keyboard
  // asked about.
  std::string takeOver() const;
  // The attributes reset, the screen cleared in light grey on black with the cursor at the
  // top left, the keypad back in numeric mode and the cursor shown; then the user's screen
  // comes back from the alternate screen where there is one. The clear also serves a
  // terminal that ignores the alternate screen (mosh, GNU screen without altscreen): the
  // prompt comes at the top of a clear screen. `keyboardEnhanced`: the enhancement was
  // pushed and is popped first.
  std::string giveBack(bool keyboardEnhanced) const;
  bool hasAlternateScreen() const { return !enterAlternate_.empty(); }

  // The attributes reset and the screen cleared in light grey on black, the cursor at the
  // top left.
  std::string resetAndClear() const;
  std::string bellSequence() const { return bell_; }
  // The screen size that ncurses finds for the entry where the terminal reports none:
  // LINES and COLUMNS, else the entry's own, else 24x80.
  int entryRows() const { return lines_; }
  int entryColumns() const { return columns_; }

 private:
  std::string clearInGreyOnBlack() const;

  TerminalCapabilities capabilities_;
  std::vector<KeySequence> entryKeys_;     // as the entry names them, read at the load
  mutable std::vector<KeySequence> keys_;  // with the common ones, once asked for
  std::string enterAlternate_, exitAlternate_, enableLineDrawing_, clear_, bell_;
  std::string keypadOn_, keypadOff_;
  int lines_ = 0, columns_ = 0;
};

// The size to use for a terminal that reports `rows` x `columns`: that, where both are
// known; else LINES and COLUMNS from the environment (null when unset), else the entry's
// own size, else 80x25.
struct TerminalSize {
  int rows, columns;
};
TerminalSize usableSize(int rows, int columns, const char* linesVariable,
                        const char* columnsVariable, int entryLines, int entryColumns);

}  // namespace console

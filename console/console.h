// The console: the one seam between the program and the machine it runs on.
//
// The program draws into the screen buffer, reads keys, queues tones and reads the clock
// only through the operations at the end of this file. A Machine presents the buffer and
// supplies keys, time and sound: the terminal (terminal/), the browser page (web/), or the
// virtual machine of the tests (console/virtual_machine.h).
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/clock.h"
#include "console/screen.h"
#include "console/tone_queue.h"

namespace console {

// A platform call that failed; the message is for the user, after the terminal is back.
class ConsoleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the console needs of a machine. Every operation is called from the program's one
// thread. Only start() throws.
//
// Ending the process: readInput(), waitForInput() and present() are where a machine acts
// on what happened outside the program. A request to end (a hang-up, SIGINT, SIGTERM, the
// terminal gone) makes the call finish() the machine and end the process at once with
// status 128 + the signal number, without returning and without playing queued tones. A
// request to stop (Ctrl+Z) makes the call return only after the process has been resumed,
// with the clock stopped meanwhile. No other operation ends the process or stops it.
class Machine {
 public:
  virtual ~Machine() = default;

  // Takes over the display as an 80x25 colour text screen. Throws ConsoleError.
  virtual void start() = 0;
  // Seconds since the midnight before the run began, on a steady clock: it runs on past
  // 24 hours instead of wrapping, so no countdown jumps at midnight (a real machine reads
  // its RunClock, console/clock.h). Never sleeps.
  virtual double now() = 0;
  // Appends the keys that have arrived. Never sleeps.
  virtual void readInput(std::deque<std::string>& keys) = 0;
  // Sleeps until `deadline` (same scale as now()) or until input arrives, whichever is
  // first. This is the only place where the program sleeps. A deadline of infinity
  // (WaitForKey) sets no timer: the sleep lasts until a key, or until something outside
  // the program needs acting on (a resize to repaint, a stop, a request to end). It may
  // return earlier for reasons of its own; the console then looks again and waits anew,
  // so a machine never needs to wake on a schedule of its own.
  virtual void waitForInput(double deadline) = 0;
  // Shows the buffer: what changed since the last call, and the cursor. Never sleeps
  // longer than the display takes to accept the bytes.
  virtual void present(const Screen& screen) = 0;
  // An audible (or visible) bell, for a tone that cannot be heard.
  virtual void ringBell() = 0;
  // The machine's one tone queue: the same object on every call, for the machine's life,
  // so the console may hold it across a wait. Sound that becomes available later is
  // opened by that queue; the queue is never replaced.
  virtual ToneQueue& tones() = 0;
  // Gives the display back as it was found and silences the tone queue (ToneQueue::close).
  // Safe to call more than once; after it the other operations do nothing visible.
  virtual void finish() = 0;
};

// The deadline of a wait that only a key (or the world outside the program) may end.
inline constexpr double WaitForKey = std::numeric_limits<double>::infinity();

// The console sleeps only as long as nothing but a key can change what the program does:
// - readKey() with no key waiting sleeps to the next clock tick, since the caller may read
//   the clock next. But an empty readKey() that directly follows an empty readKey(), with
//   no other operation between them (no clock read, no output, no tone, no random number,
//   no keyWaiting()), comes from a loop that can only be waiting for a key: it sleeps until
//   one arrives.
// - readKeyUntil() sleeps until a key or the clock time its caller names;
//   delaySeconds() sleeps once, to the tick at which it ends.
// - Whatever the call, a wait also ends when the tone queue next changes while a bell tone
//   is queued and not yet over, so each bell rings as its tone begins.
class Console {
 public:
  explicit Console(Machine& machine);

  // The buffer, for reading it (tests). Writing goes through output().
  Screen& screen() { return screen_; }
  // The buffer, for the operations that write into it: writing is an operation between
  // two reads of the keyboard.
  Screen& output();

  void setTextMode80x25();
  std::string readKey();
  std::string readKeyUntil(double wakeAt);
  bool keyWaiting();
  void sound(double frequency, double ticks, bool bellWhenSilent);
  void delaySeconds(double seconds);
  double secondsSinceMidnight();
  void randomize(double seed);
  double random();
  void endProgram();

 private:
  // Presents the screen, then sleeps until `deadline` or the next key (or until a bell
  // tone's turn may come, when that is earlier).
  void idle(double deadline);
  std::string takeKey(double deadline);
  void ringDueBells();
  // The start of the tick after the one the clock is in now.
  double nextTickBoundary();
  // When the tone queue must next be looked at for a bell: infinity unless a bell tone is
  // queued and not over.
  double nextBellCheck();
  // Any operation but an empty readKey(): what the caller does next may depend on it.
  void noteOperation() { waitingForKeyOnly_ = false; }

  Machine& machine_;
  Screen screen_;
  std::deque<std::string> keys_;
  std::mt19937_64 random_;
  // The last operation was an empty readKey().
  bool waitingForKeyOnly_ = false;
  // A bell tone is queued and not over: it is the last bell tone pushed, and
  // `tonesAfterBell_` tones have been pushed behind it, so it is over once no more than
  // that many are pending.
  bool bellQueued_ = false;
  int tonesAfterBell_ = 0;
};

// Makes `console` the one the operations below act on, for the lifetime of the guard.
class UseConsole {
 public:
  explicit UseConsole(Console& console);
  ~UseConsole();
  UseConsole(const UseConsole&) = delete;
  UseConsole& operator=(const UseConsole&) = delete;

 private:
  Console* previous_;
};

// ---- The operations the program uses. Rows 1-25, columns 1-80, row first. ----

// Colour text, 25 rows of 80 columns. Throws ConsoleError when the display cannot do it.
void setTextMode80x25();
// Foreground 0-31 (16-31 blink), background 0-7, for all later output.
void setColor(int fg, int bg);
// Every cell becomes a space in the current colours; the cursor goes to row 1, column 1.
void clearScreen();
void locate(int row, int column, bool cursorVisible);
// Writes code-page-437 text from the cursor in the current colours; the cursor ends after it.
void print(std::string_view text);
void newLine();
// The value rounded to an integer, halves upward, right-aligned in three columns.
void printNumber3(double value);
// One key: one character for an ordinary key, character 0 and the scan code for an
// extended key. "" when no key waits, after sleeping until the next clock tick or a key,
// whichever is first; when this call follows an empty readKey() with no other operation
// between them, until a key (the caller's loop can change nothing else).
std::string readKey();
// As readKey(), but with no key waiting it sleeps until a key or until
// secondsSinceMidnight() reaches `wakeAt`, so a loop that knows when its display next
// changes need not wake on every tick. At least to the next tick.
std::string readKeyUntil(double wakeAt);
// True when a key waits; consumes nothing and never sleeps.
bool keyWaiting();
// Queues a tone of `frequency` Hz for `ticks` clock ticks and returns at once; waits only
// while 32 tones are pending. `bellWhenSilent` rings the terminal bell instead where
// there is no sound.
void sound(double frequency, double ticks, bool bellWhenSilent = false);
// Waits `seconds` x 18.2065 clock-tick changes.
void delaySeconds(double seconds);
// The time of day in seconds, in steps of one tick. It does not wrap at midnight during
// a run: it goes on counting past 86400.
double secondsSinceMidnight();
// Restarts the random sequence reproducibly from `seed`.
void randomize(double seed);
// Uniform, 0 <= r < 1.
double random();
// Lets every queued tone play to its end, then gives the display back as it was found.
// No console operation may follow.
void endProgram();

}  // namespace console

// The console: the one seam between the program and the machine it runs on.
//
// The program draws into the screen buffer, reads keys, queues tones and reads the clock
// only through the operations at the end of this file. A Machine presents the buffer and
// supplies keys, time and sound: the terminal (terminal/), the browser page (web/), or the
// virtual machine of the tests (console/virtual_machine.h).
#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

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
  // 24 hours instead of wrapping, so no countdown jumps at midnight. Never sleeps.
  virtual double now() = 0;
  // Appends the keys that have arrived. Never sleeps.
  virtual void readInput(std::deque<std::string>& keys) = 0;
  // Sleeps until `deadline` (same scale as now()) or until input arrives, whichever is
  // first. This is the only place where the program sleeps.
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

class Console {
 public:
  explicit Console(Machine& machine);

  Screen& screen() { return screen_; }

  void setTextMode80x25();
  std::string readKey();
  bool keyWaiting();
  void sound(double frequency, double ticks, bool bellWhenSilent);
  void delaySeconds(double seconds);
  double secondsSinceMidnight();
  void randomize(double seed);
  double random();
  void endProgram();

 private:
  // Presents the screen, then sleeps until `deadline` or the next key.
  void idle(double deadline);
  void ringDueBells();
  double nextTickBoundary();

  Machine& machine_;
  Screen screen_;
  std::deque<std::string> keys_;
  std::mt19937_64 random_;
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

// The clock quantised to whole ticks of 1/18.2065 s.
double quantiseToTick(double seconds);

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
// Never blocks for long: "" when no key waits (after sleeping at most until the next clock
// tick, or less if a key arrives meanwhile), else one key: one character for an ordinary
// key, character 0 and the scan code for an extended key.
std::string readKey();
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

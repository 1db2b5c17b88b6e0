// The machine of a real run: the terminal through terminfo, the steady clock, and poll().
// Signals are only recorded by their handlers, which also end a wait through a pipe; the
// machine acts on them in readInput(), waitForInput() and present(), as the Machine
// contract in console/console.h says. An endless wait sets no timer at all.
#pragma once

#include <termios.h>

#include <memory>
#include <optional>
#include <string>

#include "console/clock.h"
#include "console/console.h"
#include "console/screen.h"
#include "terminal/key_decoder.h"
#include "terminal/screen_presenter.h"
#include "terminal/terminal_description.h"

namespace console {

class TerminalMachine : public Machine {
 public:
  // `tones` is the run's one tone queue.
  explicit TerminalMachine(ToneQueue& tones);
  ~TerminalMachine() override;

  void start() override;
  double now() override;
  void readInput(std::deque<std::string>& keys) override;
  void waitForInput(double deadline) override;
  void present(const Screen& screen) override;
  void ringBell() override;
  ToneQueue& tones() override { return tones_; }
  void finish() override;

 private:
  // The steps of start(), in its order.
  void checkTheTerminal();     // both ways a terminal; its modes read
  void chooseFromTheLocale();  // encoding, colour, console, remote login
  void takeTheSize();
  void openWakePipe();
  void reopenOutput();
  void catchSignals();
  void askForTheSize();  // where the terminal is smaller than the screen
  void keepStandardErrorOffTheScreen();
  void describeTerminal();
  void learnKeys();
  void probeTerminal();
  void enterProgramMode();
  void leaveProgramMode();
  std::string leaveSequence() const;
  void armEmergencyReset();
  void enhanceKeyboard();
  bool actOnControlKey(const std::string& key);
  void actOnSignals();
  void send(const std::string& bytes);
  void giveBackTerminal();
  void fail(std::string message, int status);
  void backOffAfterFailedWait(int error);
  void suspend();
  void takeNewSize();
  bool tooSmall() const { return height_ < Rows || width_ < Columns; }
  void holdWhileTooSmall();
  void showTooSmallNotice();

  ToneQueue& tones_;
  // Stands still from pause() until resume(); either may be called again. Ctrl+Z and the
  // "too small" notice hold the program with it.
  RunClock clock_;

  std::optional<TerminalDescription> terminal_;
  // Its keys come with the terminal's description, at the start: none before.
  KeyDecoder decoder_{std::vector<KeySequence>{}};
  bool keysLearned_ = false;              // the decoder has the terminal's keys (learnKeys)
  bool inputDrained_ = false;             // the terminal had no more bytes since the last wait
  double localDelay_ = LocalEscapeDelay;  // without the keyboard enhancement
  bool keyboardEnhanced_ = false;
  bool plainLocale_ = false;  // LC_CTYPE is C or POSIX
  bool remote_ = false;       // a remote login: SSH_CONNECTION or SSH_TTY is set
  TerminalChoices choices_;

  bool started_ = false;
  bool finished_ = false;
  termios originalModes_{};
  int originalRows_ = 0, originalColumns_ = 0;
  int height_ = 0, width_ = 0;
  bool askedForSize_ = false;
  int savedStderr_ = -1;
  // The terminal's output, opened anew where it can be so that it is ours alone to make
  // non-blocking: a wait for a terminal that takes nothing then looks at the signals too.
  int output_ = -1;
  // The key queue was full at the last read: the terminal holds the rest.
  bool inputHeldBack_ = false;
  bool outputGone_ = false;  // a write failed: nothing more is sent blind
  int failedWaits_ = 0;
  // Why the program must end, for standard error, and its exit status; empty while well.
  std::string failure_;
  int failureStatus_ = 0;
  // The crash reset, whole, for the handler of a fatal signal: two buffers, so that the one
  // a handler may be reading is never the one being replaced.
  std::string emergencyBytes_[2];
  int emergencyInUse_ = 0;
  // The pipe by which a signal handler ends a wait (see waitForInput).
  int wakeRead_ = -1, wakeWrite_ = -1;

  std::unique_ptr<ScreenPresenter> presenter_;
  std::uint64_t shownVersion_ = ~std::uint64_t{0};
  bool noticeShown_ = false;
};

}  // namespace console

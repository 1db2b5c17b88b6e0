// The browser backend: the program compiled to WebAssembly, on a page that draws the
// screen, passes on key events and plays the tones. The page's half is web/library.js
// and web/index.html; the program waits through an asynchronous sleep (Asyncify).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/clock.h"
#include "console/console.h"
#include "web/screen_reading.h"

namespace console {

// The tone queue's timing and its bells are the silent queue's; every tone also goes to
// the page, which plays it once the learner's first key has let it start sound.
class WebToneQueue : public ToneQueue {
 public:
  void push(const Tone& tone, double now) override;
  int pending(double now) override;
  double nextChange(double now) override;
  int takeBells(double now) override;

 private:
  SilentToneQueue silent_;
  double end_ = 0;  // when the last queued tone ends
};

class WebMachine : public Machine {
 public:
  void start() override;
  double now() override;
  void readInput(std::deque<std::string>& keys) override;
  void waitForInput(double deadline) override;
  void present(const Screen& screen) override;
  void ringBell() override;
  ToneQueue& tones() override { return tones_; }
  // Shows that the program has ended and how to start it again.
  void finish() override;

  // Reports a fatal error on the page and in the browser's console.
  void fail(std::string_view message);
  // The languages of the game's two sides, for the screen reader's mirror.
  void setLanguages(std::array<std::string, 2> languages) {
    reader_.setLanguages(std::move(languages));
  }
  // What the learner is to know while the program runs (answers that wait to be kept),
  // asked before each wait and shown on the page while it is not "".
  void watchNote(std::function<std::string()> note) { note_ = std::move(note); }

 private:
  RunClock clock_;
  double hiddenSeconds_ = 0;  // of the page's hidden time, what the clock leaves out
  WebToneQueue tones_;
  bool started_ = false;
  bool finished_ = false;
  bool presented_ = false;
  std::uint64_t shownVersion_ = 0;
  int shownRow_ = 0, shownColumn_ = 0;
  bool shownCursor_ = false;
  std::array<Cell, Rows * Columns> shown_{};  // the cells as the page last drew them
  ScreenReader reader_;
  std::function<std::string()> note_;
  std::string noted_;  // the note as the page last showed it
};

}  // namespace console

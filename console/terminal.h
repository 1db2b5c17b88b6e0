// The machine of a real run: the terminal through ncursesw, the steady clock, and poll().
#pragma once

#include <termios.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/key_decoder.h"
#include "console/screen.h"

namespace console {

// Connects the console to a terminal: keys come in through decoder_, screens go out as differences
// against shown_, and tones go to tones_. start() must come first; without it nothing is read or
// drawn, and finish() or the destructor restores what start() changed. The original fields hold
// what is needed for that.
class TerminalMachine : public Machine {
 public:
  TerminalMachine();
  ~TerminalMachine() override;

  void start() override;
  double now() override;
  void readInput(std::deque<std::string>& keys) override;
  void waitForInput(double deadline) override;
  void present(const Screen& screen) override;
  void ringBell() override;
  ToneQueue& tones() override { return *tones_; }
  void finish() override;

 private:
  struct Glyphs;

  void configureTerminalModes();
  void armEmergencyReset();
  void configureColours();
  void loadKeySequences();
  void actOnSignals();
  void suspend();
  void repaintAll();
  int colourPairOf(std::uint8_t attr) const;
  unsigned long attributesOf(std::uint8_t attr) const;
  void drawCell(int row, int column, const Cell& cell);
  void showTooSmallNotice(int height, int width);

  std::unique_ptr<ToneQueue> tones_;
  std::chrono::steady_clock::time_point startInstant_;
  double startSeconds_ = 0;  // time of day at startInstant_

  KeyDecoder decoder_;
  // In seconds on the clock of now(), like the deadlines.
  double lastInputAt_ = 0;
  double escapeDelay_ = 0.025;
  bool utf8_ = true;

  bool started_ = false;
  bool finished_ = false;
  termios originalModes_{};
  bool haveOriginalModes_ = false;
  int originalCursor_ = -1;
  int originalRows_ = 0, originalColumns_ = 0;
  bool askedForSize_ = false;
  int savedStderr_ = -1;

  // 0 without colour, otherwise 8, 16 or 256.
  int colours_ = 0;
  bool presentedOnce_ = false;
  bool tooSmall_ = false;
  // Valid only while presentedOnce_ is true.
  std::array<std::array<Cell, Columns>, Rows> shown_{};
  std::uint64_t shownVersion_ = ~std::uint64_t{0};
  // -1 means unknown, which forces the next update.
  int shownCursor_ = -1;
};

}  // namespace console

// A machine for tests: a scripted keyboard, a clock that moves only while the program
// waits, and a log of every tone, so whole games run in milliseconds.
//
// A wait ends at its deadline or when the next scripted key arrives. A wait for a key
// alone (WaitForKey) with no key on its way moves the clock on by one tick and returns,
// as a machine woken for reasons of its own may: the test's hook gets its next turn, and a
// program that waits for ever reaches the time limit.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace console {

// Thrown when the program waits past the test's time limit (a test that would hang).
class VirtualTimeLimit : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class VirtualMachine : public Machine {
 public:
  // `startSeconds`: the time of day at which the run begins.
  explicit VirtualMachine(double startSeconds = 10 * 3600.0);

  // Scripted keys arrive at the given clock time (or now, when that has passed).
  void pressKey(std::string key, double at);
  void pressKey(std::string key) { pressKey(std::move(key), clock_); }
  // Each byte of `keys` as one ordinary key.
  void type(std::string_view keys, double at);
  void type(std::string_view keys) { type(keys, clock_); }
  // Keys scripted and not yet read by the program.
  int keysPending() const { return static_cast<int>(script_.size()); }

  // Called whenever the program is about to sleep, before the clock moves; it may read
  // the screen and press keys, which then arrive at once.
  void onWait(std::function<void()> hook) { hook_ = std::move(hook); }
  // The program may not wait beyond this clock time; past it, waiting throws.
  void setTimeLimit(double seconds) { limit_ = seconds; }
  // From now on, notes the deadline of every wait (WaitForKey for a wait for a key alone).
  void recordWaits() {
    recording_ = true;
    deadlines_.clear();
  }
  const std::vector<double>& waitDeadlines() const { return deadlines_; }

  double clock() const { return clock_; }
  const std::vector<ScheduledTone>& toneLog() const { return toneLog_; }
  int bellsRung() const { return bells_; }
  bool finished() const { return finished_; }

  void start() override {}
  double now() override { return clock_; }
  void readInput(std::deque<std::string>& keys) override;
  void waitForInput(double deadline) override;
  void present(const Screen&) override {}
  void ringBell() override { ++bells_; }
  ToneQueue& tones() override { return tones_; }
  void finish() override { finished_ = true; }

 private:
  struct ScriptedKey {
    double at;
    std::string key;
  };

  double clock_;
  double limit_;
  std::vector<ScriptedKey> script_;  // Invariant: sorted by arrival time.
  std::function<void()> hook_;
  bool recording_ = false;
  std::vector<double> deadlines_;
  std::vector<ScheduledTone> toneLog_;
  SilentToneQueue tones_{&toneLog_};
  int bells_ = 0;
  bool finished_ = false;
};

// A console on a virtual machine, in use for the guard's lifetime.
struct VirtualConsole {
  explicit VirtualConsole(double startSeconds = 10 * 3600.0) : machine(startSeconds) {}
  VirtualMachine machine;
  Console console{machine};
  UseConsole use{console};

  Screen& screen() { return console.screen(); }
};

}  // namespace console

// The tone queue: tones played one after another in the background.
#pragma once

#include <deque>
#include <vector>

#include "console/clock.h"

namespace console {

struct Tone {
  double frequency = 0;  // Hz
  double ticks = 0;      // length in clock ticks; fractions occur
  // Rings the terminal bell when no sound can be played, so a refused key is still heard.
  bool bellWhenSilent = false;

  double seconds() const { return ticks / TicksPerSecond; }
};

// A tone as it was scheduled: what the program can hear, and when.
struct ScheduledTone {
  Tone tone;
  double start = 0;  // console clock, seconds
  double end() const { return start + tone.seconds(); }
};

// Times are the console clock in seconds. Implementations are used from one thread.
//
// A bell tone (Tone::bellWhenSilent) that cannot be heard rings the bell once, when it
// begins, just as it would have sounded then: one queued behind other tones rings in its
// turn, once the tones before it have played; it neither rings at once nor is dropped.
// Every queue of both editions keeps this rule by counting its bells with the silent
// queue's timing.
//
// One queue serves a machine for its whole life: a machine hands out the same object from
// every call of tones(), so the console may hold on to it across a wait. Where sound comes
// later (a device opened with the first tone), the queue opens it itself; it is never
// replaced.
class ToneQueue {
 public:
  static constexpr int Capacity = 32;

  virtual ~ToneQueue() = default;

  // Queues a tone to start when the one before it ends. Pre: pending(now) < Capacity.
  virtual void push(const Tone& tone, double now) = 0;
  // Tones queued and not yet played to their end.
  virtual int pending(double now) = 0;
  // The earliest time after `now` at which pending() may fall.
  virtual double nextChange(double now) = 0;
  // How many bell tones have begun since the last call while nothing could be heard: each
  // is counted once, at its start (see the rule above).
  virtual int takeBells(double now) = 0;
  // The end of the run: the speaker falls silent at once and any device is let go. The
  // timing goes on as in the silent queue. Called by the machine's finish().
  virtual void close() {}
};

// The queue without a sound device: every tone keeps its exact timing and makes no sound.
class SilentToneQueue : public ToneQueue {
 public:
  // When `log` is set, every tone is also recorded there as scheduled.
  explicit SilentToneQueue(std::vector<ScheduledTone>* log = nullptr) : log_(log) {}

  void push(const Tone& tone, double now) override;
  int pending(double now) override;
  double nextChange(double now) override;
  int takeBells(double now) override;

 private:
  void retire(double now);

  std::deque<ScheduledTone> queue_;  // Invariant: back-to-back, in start order.
  std::deque<double> bellStarts_;    // Start times of bell tones not yet rung.
  std::vector<ScheduledTone>* log_;
};

}  // namespace console

// The console's clock: seconds since the midnight before the run began, read in whole
// ticks of the PC timer, and the clock of a real run that both machines keep.
#pragma once

#include <chrono>
#include <cstdint>

namespace console {

// The PC timer's tick rate; tone lengths and the clock are counted in these ticks.
inline constexpr double TicksPerSecond = 18.2065;

// A clock tick, counted from 0 s.
using Tick = std::int64_t;

// The tick that a clock reading lies in.
Tick tickOf(double seconds);
// The earliest reading that lies in `tick`: a wait that ends there ends in that tick,
// exactly, so no wait needs a margin.
double tickStart(Tick tick);

// The clock of a real run: it starts at the time of day and then counts on the steady
// clock, so that it never jumps (NTP, summer time) and runs on past midnight; and it
// stands still while the run is paused (a stopped process, a hidden page), so that a
// learner who looks away loses no time.
class RunClock {
 public:
  RunClock();

  // Seconds since the midnight before the run began, paused time left out.
  double now() const;
  // The clock stands still from pause() until resume(); either may be called again.
  void pause();
  void resume();
  // Leaves out `seconds` more that were timed elsewhere (the page's hidden stretches).
  void leaveOut(double seconds);

 private:
  using Steady = std::chrono::steady_clock;

  Steady::time_point start_;
  double startSeconds_ = 0;  // the time of day at start_
  Steady::duration pausedFor_{};
  bool paused_ = false;
  Steady::time_point pausedAt_;
};

}  // namespace console

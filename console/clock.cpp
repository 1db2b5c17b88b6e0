#include "console/clock.h"

#include <cmath>
#include <ctime>
#include <limits>

namespace console {

namespace {

// Seconds since the last local midnight, with their fraction.
double timeOfDayNow() {
  timespec real{};
  clock_gettime(CLOCK_REALTIME, &real);
  tm local{};
  localtime_r(&real.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + real.tv_nsec / 1e9;
}

// The tick rate as the fraction it is: whole seconds that begin a tick (every 2000th)
// then give a whole product, so they lie in that tick and not a rounding step before it.
constexpr double TicksPer10000Seconds = 182065;
static_assert(TicksPer10000Seconds / 10000 == TicksPerSecond);

}  // namespace

Tick tickOf(double seconds) {
  return static_cast<Tick>(std::floor(seconds * TicksPer10000Seconds / 10000));
}

double tickStart(Tick tick) {
  // The quotient lies within a rounding step of the boundary; tickOf() decides which side
  // each neighbouring reading is on.
  constexpr double Up = std::numeric_limits<double>::infinity();
  double start = static_cast<double>(tick) / TicksPerSecond;
  while (tickOf(start) < tick) start = std::nextafter(start, Up);
  while (tickOf(std::nextafter(start, -Up)) >= tick) start = std::nextafter(start, -Up);
  return start;
}

RunClock::RunClock() : start_(Steady::now()), startSeconds_(timeOfDayNow()) {}

double RunClock::now() const {
  const Steady::time_point reading = paused_ ? pausedAt_ : Steady::now();
  return startSeconds_ + std::chrono::duration<double>(reading - start_ - pausedFor_).count();
}

void RunClock::pause() {
  if (paused_) return;
  paused_ = true;
  pausedAt_ = Steady::now();
}

void RunClock::resume() {
  if (!paused_) return;
  paused_ = false;
  pausedFor_ += Steady::now() - pausedAt_;
}

void RunClock::leaveOut(double seconds) {
  pausedFor_ +=
      std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace console

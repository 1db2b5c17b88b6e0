// The clock's ticks, exact at their boundaries, and the clock of a real run, which stands
// still while paused.
#include "console/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using console::Tick;
using console::tickOf;
using console::tickStart;

constexpr double Down = -std::numeric_limits<double>::infinity();

// A wait to a tick's start ends in that tick, and the reading just before it is in the
// tick before: no margin is needed either way, also on the whole seconds that begin a
// tick, past midnight and far into a long run.
TEST(ClockTicks, EachTickStartsAtTheFirstReadingInIt) {
  std::vector<Tick> ticks = {0, 1, 18, 655434, 1573042, 1573043, 3146086, 100000000};
  std::mt19937_64 random(7);
  std::uniform_int_distribution<Tick> anyTick(0, 200000000);
  for (int n = 0; n < 2000; ++n) ticks.push_back(anyTick(random));
  for (const Tick tick : ticks) {
    const double start = tickStart(tick);
    EXPECT_EQ(tickOf(start), tick) << tick;
    EXPECT_EQ(tickOf(std::nextafter(start, Down)), tick - 1) << tick;
  }
}

TEST(ClockTicks, WholeSecondsThatBeginATickLieInIt) {
  // 2000 s are 36413 ticks exactly.
  for (const double seconds : {2000.0, 36000.0, 86000.0, 88000.0}) {
    EXPECT_EQ(tickOf(seconds), static_cast<Tick>(seconds / 2000) * 36413) << seconds;
    EXPECT_EQ(tickStart(tickOf(seconds)), seconds) << seconds;
  }
}

TEST(RunClock, StandsStillWhilePausedAndGoesOnWhereItStopped) {
  console::RunClock clock;
  const double start = clock.now();
  EXPECT_GE(start, 0);
  EXPECT_LT(start, 86400);

  clock.pause();
  const double paused = clock.now();
  EXPECT_GE(paused, start);
  EXPECT_EQ(clock.now(), paused);
  clock.pause();  // a second pause changes nothing
  EXPECT_EQ(clock.now(), paused);
  clock.resume();
  EXPECT_GE(clock.now(), paused);
  EXPECT_LT(clock.now(), paused + 1) << "resumed where it stopped";
  clock.resume();
  EXPECT_LT(clock.now(), paused + 1);
}

TEST(RunClock, LeavesOutTimeTimedElsewhere) {
  console::RunClock clock;
  clock.pause();
  const double before = clock.now();
  clock.leaveOut(10);
  EXPECT_NEAR(clock.now(), before - 10, 1e-6);
  clock.leaveOut(0.5);
  EXPECT_NEAR(clock.now(), before - 10.5, 1e-6);
}

}  // namespace

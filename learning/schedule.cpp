/*
 * Works out when a word pair comes back from how its answers went. Reschedule turns a judgement
 * into a rating and passes the pair's stored state to NextMemoryState, which gives a new
 * difficulty, stability and interval; the due day is the day of the answer plus that interval.
 * IsDue and Retrievability only read what was stored, while StartFromBox fills the same fields
 * from a box number. No state is held here between calls: it lives in PairProgress.
 */
#include "learning/schedule.h"

#include <algorithm>
#include <cmath>

#include "learning/box_ladder.h"

namespace learning {
namespace {

constexpr auto& W = FsrsDefaultParameters;
constexpr double LeastStability = 0.001;

double Decay() {
  return -W[20];
}

// F in R = (1 + F t / S)^decay, chosen so that R is 0.9 after S days.
double Factor() {
  return std::pow(0.9, 1 / Decay()) - 1;
}

// Falls as the rating rises: Again gives 6.4133, Easy about -4.77, so a caller that stores the
// result clamps it to 1..10 first.
double InitialDifficulty(Rating rating) {
  return W[4] - std::exp(W[5] * (static_cast<int>(rating) - 1)) + 1;
}

double NextDifficulty(double d, Rating rating) {
  // Again gives +6.0388, Good 0 and Easy -3.0194; from D = 5 an Again moves to 5 + 6.0388 * 5 / 9,
  // about 8.35, before the reversion below.
  const double delta = -W[6] * (static_cast<int>(rating) - 3);
  const double damped = d + delta * (10 - d) / 9;  // smaller steps near the top
  // Reverts a little towards the first difficulty of an Easy answer (unclamped, below 1).
  const double reverted = W[7] * InitialDifficulty(Rating::easy) + (1 - W[7]) * damped;
  return std::clamp(reverted, 1.0, 10.0);
}

double RecallStability(double d, double s, double r, Rating rating) {
  const double hardPenalty = rating == Rating::hard ? W[15] : 1;
  const double easyBonus = rating == Rating::easy ? W[16] : 1;
  // The gain shrinks for a difficult or already stable pair and rises the further recall had sunk;
  // at r = 1 it is 0.
  const double growth = std::exp(W[8]) * (11 - d) * std::pow(s, -W[9]) *
                        (std::exp(W[10] * (1 - r)) - 1) * hardPenalty * easyBonus;
  return std::clamp(s * (1 + growth), LeastStability, static_cast<double>(LongestInterval));
}

double ForgetStability(double d, double s, double r) {
  const double forgotten =
      W[11] * std::pow(d, -W[12]) * (std::pow(s + 1, W[13]) - 1) * std::exp(W[14] * (1 - r));
  // A lapse never leaves a pair more stable than it was.
  return std::min(std::clamp(forgotten, LeastStability, static_cast<double>(LongestInterval)), s);
}

// The days until recall falls to the retention aimed at: S itself where that is 0.9.
Day IntervalOf(double stability) {
  const double days = stability / Factor() * (std::pow(RetentionAimedAt, 1 / Decay()) - 1);
  return std::clamp(static_cast<Day>(std::floor(days + 0.5)), Day{1}, LongestInterval);
}

// The state is kept to 8 decimals, as the progress's text holds it: a state read back is
// the state that was written.
double Kept(double value) {
  return std::round(value * 1e8) / 1e8;
}

}  // namespace

double ForgettingCurve(double days, double stability) {
  return std::pow(1 + Factor() * days / stability, Decay());
}

MemoryState NextMemoryState(const MemoryState* previous, Day elapsed, Rating rating) {
  auto next = [&](Rating g) -> MemoryState {
    if (!previous) {
      // A first answer has no earlier recall to measure, so `elapsed` plays no part here.
      return {Kept(std::clamp(InitialDifficulty(g), 1.0, 10.0)), W[static_cast<int>(g) - 1], 0};
    }
    const double d = previous->difficulty, s = previous->stability;
    const double r = ForgettingCurve(static_cast<double>(elapsed), s);
    return {Kept(NextDifficulty(d, g)),
            Kept(g == Rating::again ? ForgetStability(d, s, r) : RecallStability(d, s, r, g)), 0};
  };
  MemoryState state = next(rating);
  // The lower ratings' intervals are needed even when another was given, since each sets a floor
  // for the next. For a first Good, Again and Hard both come to 1 day, so Hard is raised to 2 and
  // Good from 2 to 3.
  const Day again =
      std::min(IntervalOf(next(Rating::again).stability), IntervalOf(next(Rating::hard).stability));
  const Day hard = std::max(IntervalOf(next(Rating::hard).stability), again + 1);
  const Day good = std::max(IntervalOf(next(Rating::good).stability), hard + 1);
  switch (rating) {
    case Rating::again:
      state.interval = again;
      break;
    case Rating::hard:
      state.interval = hard;
      break;
    case Rating::good:
      state.interval = good;
      break;
    case Rating::easy:
      state.interval = std::max(IntervalOf(state.stability), good + 1);
      break;
  }
  return state;
}

double Retrievability(const PairProgress& pair, Day today) {
  if (pair.stability <= 0) return 0;
  // A `today` before the last answer counts as 0 days, which keeps the result at 1 or below.
  return ForgettingCurve(static_cast<double>(std::max<Day>(0, today - pair.lastAsked)),
                         pair.stability);
}

Day DueDay(const PairProgress& pair) {
  return pair.due;
}

bool IsDue(const PairProgress& pair, Day today) {
  return today >= DueDay(pair);
}

void Reschedule(PairProgress& pair, bool isNew, Judgement judgement, Day day) {
  if (!isNew && day <= pair.lastAsked) return;
  const Rating rating = judgement == Judgement::right ? Rating::good : Rating::again;
  // Copied before the pair changes; the elapsed days below likewise need the old lastAsked, so the
  // fields are written last.
  const MemoryState before{pair.difficulty, pair.stability, pair.due - pair.lastAsked};
  const MemoryState after =
      NextMemoryState(isNew ? nullptr : &before, day - pair.lastAsked, rating);
  if (isNew) pair.firstAsked = day;
  pair.difficulty = after.difficulty;
  pair.stability = after.stability;
  pair.lastAsked = day;
  pair.due = day + after.interval;
}

void StartFromBox(PairProgress& pair, int box) {
  const Rating rating = box <= 1 ? Rating::again : Rating::good;
  pair.difficulty = Kept(std::clamp(InitialDifficulty(rating), 1.0, 10.0));
  pair.stability = box <= 1 ? W[0] : static_cast<double>(BoxDays[static_cast<std::size_t>(box)]);
  // The due day comes from the box's own days, not from the stability. `box` must be an index of
  // BoxDays, and lastAsked must already be set.
  pair.due = pair.lastAsked + BoxDays[static_cast<std::size_t>(box)];
}

}  // namespace learning

// When a pair comes back: the memory model FSRS, version 6, with its 21 published default
// parameters, written from its formulas. Each pair has a difficulty D (1..10) and a
// stability S, the days after which its predicted recall falls to 90 %; recall t days
// after the last answer is R = (1 + F t / S)^-w20, with F = 0.9^(-1/w20) - 1.
// - A right answer is rated Good, a wrong one or a time-out Again. A pair's first answer
//   sets D and S from the rating alone; each later one moves them by the formulas, with
//   R as predicted on its day.
// - Only the first judged answer of a pair on a day moves it; further answers that day
//   (relearning a miss) are counted but move nothing, so the state is the one a
//   day-by-day model defines. A day before the last answer (the clock set back) moves
//   nothing either.
// - A pair is due when its predicted recall falls to the 90 % aimed at: after S days,
//   rounded to whole days (half up), at least 1, with no random spread; S is at most
//   36,500 days. As in the reference schedulers the intervals keep the order of the
//   ratings: Again's is no longer than what Hard would give, and Good's at least a day
//   longer than Hard's (itself at least a day longer than Again's), so that a new pair
//   answered right comes back after 3 days, not 2.
// - D and S are kept to 8 decimals, as the progress's text holds them, so that a state
//   read back is the state that was written.
#pragma once

#include <array>

#include "learning/progress.h"

namespace learning {

// FSRS-6's default parameters, w0 to w20.
inline constexpr std::array<double, 21> FsrsDefaultParameters{
    0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001,  1.8722, 0.1666, 0.796,
    1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
inline constexpr double RetentionAimedAt = 0.9;
inline constexpr Day LongestInterval = 36500;

enum class Rating { again = 1, hard = 2, good = 3, easy = 4 };

// The model's state of one pair, and the interval its last answer gave.
struct MemoryState {
  double difficulty = 0;
  double stability = 0;
  Day interval = 0;
  bool operator==(const MemoryState&) const = default;
};

// Predicted recall of a pair of stability `stability` after `days` days.
double ForgettingCurve(double days, double stability);
// The state after a rating: `previous` null for a pair's first answer, else its state and
// the days since its last answer.
MemoryState NextMemoryState(const MemoryState* previous, Day elapsed, Rating rating);

// The predicted chance that the pair is recalled on `today`, 0..1: the lower, the more at
// risk of being forgotten.
double Retrievability(const PairProgress& pair, Day today);
// The first day on which the pair is due.
Day DueDay(const PairProgress& pair);
bool IsDue(const PairProgress& pair, Day today);
// Moves the pair, asked on `day`, in the schedule; `isNew` for a pair never asked before.
void Reschedule(PairProgress& pair, bool isNew, Judgement judgement, Day day);

// A pair of version 1 progress, which knew only Leitner's box (see box_ladder.h), starts
// the model with the stability of the days its box held it, so that it keeps the due day
// the ladder gave: box 1 (missed last) 0.212 days, as after a first Again, and a
// difficulty of 6.4133, as after a first Again; boxes 2 to 5 1, 3, 7 and 14 days and a
// difficulty of 2.11810397, as after a first Good.
void StartFromBox(PairProgress& pair, int box);

}  // namespace learning

// When a pair comes back. The schedule is Leitner's: a pair answered right moves one box up
// (at most to box 5), one answered wrong or out of time goes back to box 1. A pair is due
// again once the days of its box have passed since it was last asked: box 1 at once (the
// next game), box 2 after 1 day, box 3 after 3, box 4 after 7, box 5 after 14. A right
// answer to a pair that was not yet due (asked because the list had nothing else) keeps
// its box; a new pair answered right goes to box 2.
#pragma once

#include <array>

#include "learning/progress.h"

namespace learning {

inline constexpr int Boxes = 5;
inline constexpr std::array<int, Boxes + 1> BoxDays{0, 0, 1, 3, 7, 14};  // by box, from 1

// The predicted chance that the pair is recalled on `today`, 0..1: the lower, the more at
// risk of being forgotten.
double Retrievability(const PairProgress& pair, Day today);
// The first day on which the pair is due.
Day DueDay(const PairProgress& pair);
bool IsDue(const PairProgress& pair, Day today);
// Moves the pair, asked on `day`, in the schedule; `isNew` for a pair never asked before.
void Reschedule(PairProgress& pair, bool isNew, Judgement judgement, Day day);

}  // namespace learning

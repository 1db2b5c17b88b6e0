// Leitner's ladder of five boxes, the schedule --learn had before the memory model: kept
// for the benchmark that compares the two and for reading version 1 progress, whose pairs
// carry a box. A pair answered right moves one box up (at most to box 5), one answered
// wrong or out of time goes back to box 1. A pair is due again once the days of its box
// have passed since it was last asked: box 1 at once (the next game), box 2 after 1 day,
// box 3 after 3, box 4 after 7, box 5 after 14. A right answer to a pair that was not yet
// due keeps its box; a new pair answered right goes to box 2.
#pragma once

#include <array>

#include "learning/progress.h"

namespace learning {

inline constexpr int Boxes = 5;
inline constexpr std::array<int, Boxes + 1> BoxDays{0, 0, 1, 3, 7, 14};  // by box, from 1

// A pair on the ladder: its box and the day it was last asked.
struct BoxRung {
  int box = 1;
  Day lastAsked = 0;
  bool operator==(const BoxRung&) const = default;
};

Day BoxLadderDueDay(const BoxRung& pair);
bool BoxLadderIsDue(const BoxRung& pair, Day today);
// The ladder has no memory model: the days of a pair's box (at least one) stand in for a
// stability, so that pairs can be ranked by risk as the model ranks them.
double BoxLadderRetrievability(const BoxRung& pair, Day today);
// Moves the pair, asked on `day`; `isNew` for a pair never asked before.
void BoxLadderReschedule(BoxRung& pair, bool isNew, Judgement judgement, Day day);

}  // namespace learning

/*
 * Derives due day, recall and box moves from nothing but a pair's box and the day it was last
 * asked.
 */
#include "learning/box_ladder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace learning {

Day BoxLadderDueDay(const BoxRung& pair) {
  return pair.lastAsked + BoxDays[static_cast<std::size_t>(pair.box)];
}

bool BoxLadderIsDue(const BoxRung& pair, Day today) {
  return today >= BoxLadderDueDay(pair);
}

double BoxLadderRetrievability(const BoxRung& pair, Day today) {
  // Box 1 waits 0 days; the floor of 1 avoids dividing by zero.
  const double stability = std::max(1, BoxDays[static_cast<std::size_t>(pair.box)]);
  return std::pow(0.9, static_cast<double>(today - pair.lastAsked) / stability);
}

void BoxLadderReschedule(BoxRung& pair, bool isNew, Judgement judgement, Day day) {
  if (judgement == Judgement::right) {
    // Tests the old lastAsked, so the day is stored afterwards: box 3 asked on day 10 rises on day
    // 13, not on day 12.
    if (isNew || BoxLadderIsDue(pair, day)) pair.box = isNew ? 2 : std::min(pair.box + 1, Boxes);
  } else {
    pair.box = 1;
  }
  pair.lastAsked = day;
}

}  // namespace learning

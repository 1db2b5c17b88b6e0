#include "learning/schedule.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace learning {

Day DueDay(const PairProgress& pair) {
  return pair.lastAsked + BoxDays[static_cast<std::size_t>(pair.box)];
}

double Retrievability(const PairProgress& pair, Day today) {
  // The box ladder has no memory model: a pair's box length stands in for its stability.
  const double stability = std::max(1, BoxDays[static_cast<std::size_t>(pair.box)]);
  return std::pow(0.9, static_cast<double>(today - pair.lastAsked) / stability);
}

bool IsDue(const PairProgress& pair, Day today) {
  return today >= DueDay(pair);
}

void Reschedule(PairProgress& pair, bool isNew, Judgement judgement, Day day) {
  if (judgement == Judgement::right) {
    if (isNew || IsDue(pair, day)) pair.box = isNew ? 2 : std::min(pair.box + 1, Boxes);
  } else {
    pair.box = 1;
  }
  pair.lastAsked = day;
}

}  // namespace learning

// What --stats prints: the games, a chart of the last ones, the pairs missed most, and
// how many pairs come back after how many days. In Dutch, like the screens.
#pragma once

#include <string>
#include <vector>

#include "learning/progress.h"

namespace shell {

// A pure function. The games are those of `list` in `direction`; the pairs those of
// `pairs`. With `utf8` the chart is drawn in block characters, else in "#".
std::string ProgressReport(const learning::Progress& progress,
                           const std::vector<vocabulary::WordPair>& pairs,
                           vocabulary::Direction direction, const std::string& list, bool utf8);

}  // namespace shell

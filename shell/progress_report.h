// What --stats prints, for a learner to read at a glance: the day's work and the week ahead,
// the answers right, wrong and out of time, the last 14 days with a chart, how much is
// remembered, and the pairs missed most. In Dutch, like the screens; at most 80 columns
// whatever the words and about 40 lines whatever the history.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "learning/learning_chooser.h"
#include "learning/progress.h"

namespace shell {

inline constexpr std::size_t ReportColumns = 80;

// A pure function. The games are those of `list` in `direction`; the pairs those of
// `pairs`; `today` the day counted from, `newPerDay` the limit of new pairs. With `utf8`
// the chart is drawn in block characters, else in "#".
std::string ProgressReport(const learning::Progress& progress,
                           const std::vector<vocabulary::WordPair>& pairs,
                           vocabulary::Direction direction, const std::string& list,
                           learning::Day today, bool utf8,
                           int newPerDay = learning::NewPairsPerDay);

// The terminal columns `text` (UTF-8) takes: wide characters two, combining ones none.
std::size_t DisplayColumns(std::string_view text);
// `text` (UTF-8) in at most `columns` columns: control characters and bytes that are no
// UTF-8 as visible escapes (\e, \x01), and the end of a longer text cut off with "…" (with
// `utf8`, else "...").
std::string Shortened(std::string_view text, std::size_t columns, bool utf8);

}  // namespace shell

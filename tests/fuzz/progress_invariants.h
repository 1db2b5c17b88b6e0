// The rule the progress reader keeps for any bytes at all, checked by its fuzz target and
// by the unit test that replays the seed corpus: whatever is read of a text, whole or what
// could be read of a damaged one (which a new progress starts from), writes back whole and
// reads back equal, and writing it again gives the same text.
#pragma once

#include <string>
#include <string_view>

#include "learning/progress_format.h"

namespace progress_invariants {

// "" when the rule holds, else how it is broken.
inline std::string CheckReader(std::string_view bytes) {
  const learning::ProgressReading reading = learning::ReadProgress(bytes);
  if (reading.progress.has_value() == !reading.error.empty()) {
    return "either a progress or an error, never both and never neither";
  }
  if (reading.otherVersion && reading.progress) return "another version read as this one";
  const learning::Progress& read = reading.progress ? *reading.progress : reading.readable;
  const std::string written = learning::WriteProgress(read);
  const learning::ProgressReading again = learning::ReadProgress(written);
  if (!again.progress) return "what was read does not read back: " + again.error;
  if (again.version != 2) return "written back in another version";
  if (again.progress->compactable) return "written back with lines still to fold";
  if (again.progress->pairs != read.pairs) return "the pairs read back are not those read";
  if (again.progress->games != read.games) return "the games read back are not those read";
  if (learning::WriteProgress(*again.progress) != written) return "written again differently";
  return "";
}

}  // namespace progress_invariants

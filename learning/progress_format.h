// The text format the progress is kept in: a version line, the compacted records, then a
// journal of the games begun and the answers judged since, one line each. Pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "learning/progress.h"

namespace learning {

inline constexpr std::string_view ProgressVersionLine = "KAVOR progress 1";

struct ProgressReading {
  std::optional<Progress> progress;  // none: the text is damaged or of another version
  bool otherVersion = false;         // written by a KAVOR that is newer
  std::string error;                 // "line N: what"
  // Where the text is damaged: every record and answer that could be read, for a new
  // progress to start from.
  Progress readable;
  // The version the text was written in (1, 2, ...), 0 where it is none.
  int version = 0;
};

// An unfinished last line (no line end) is an answer that never got written and is left
// out.
ProgressReading ReadProgress(std::string_view text);
// The whole progress, compacted: the version line, the pairs, and every game, those with
// no answer yet included (another KAVOR may still be playing one).
std::string WriteProgress(const Progress& progress);
// The journal's lines, appended as a game goes on.
std::string GameStartLine(const GameRecord& game);
std::string AnswerLine(int game, Day day, Judgement judgement, const WordPair& pair);

std::string DateText(Day day);  // YYYY-MM-DD
// A list's name as the progress keeps it: a tab or a line end in a file's name would split
// its line and make the whole progress unreadable, so each control character becomes '?'.
std::string StoredListName(std::string_view name);

}  // namespace learning

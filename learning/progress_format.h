// The text format the progress is kept in: a version line, the compacted records ending
// with a line that counts them, then a journal of the games begun and the answers judged
// since, one line each. Pure functions. kavor(6) describes the format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "learning/progress.h"

namespace learning {

inline constexpr std::string_view ProgressVersionLine = "KAVOR progress 2";
// A longer line is damage: no record written here comes near it.
inline constexpr std::size_t MaxProgressLine = 1024;
// A list's name is kept to this many bytes (see StoredListName).
inline constexpr std::size_t MaxStoredListName = 255;

struct ProgressReading {
  std::optional<Progress> progress;  // none: the text is damaged or of another version
  bool otherVersion = false;         // written by a KAVOR that is newer
  std::string error;                 // "line N: what", for the first damage found
  // Where the text is damaged: every record and answer that could be read, for a new
  // progress to start from.
  Progress readable;
  // The version the text was written in (1, 2, ...), 0 where it is none.
  int version = 0;
};

// An unfinished last line (no line end) is an answer that never got written and is left
// out. Version 1 text is read as it was written: each pair keeps its counts and its box
// becomes a starting state of the memory model (StartFromBox in schedule.h).
ProgressReading ReadProgress(std::string_view text);
// The whole progress, compacted: the version line, the pairs, every game, those with no
// answer yet included (another KAVOR may still be playing one), and the count of them.
std::string WriteProgress(const Progress& progress);
// The journal's lines, appended as a game goes on.
std::string GameStartLine(const GameRecord& game);
std::string AnswerLine(std::int64_t game, Day day, Judgement judgement, const WordPair& pair,
                       std::int64_t milliseconds);

std::string DateText(Day day);  // YYYY-MM-DD
// A list's name as the progress keeps it: a tab or a line end in a file's name would split
// its line and make the whole progress unreadable, so each control character becomes '?';
// a name longer than MaxStoredListName bytes is cut at a character's edge.
std::string StoredListName(std::string_view name);

}  // namespace learning

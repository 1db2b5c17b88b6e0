// What the learner did, for --learn: the record of every pair per direction, the games,
// the schedule that decides what comes back when, and the text format they are kept in.
// Shared by the terminal and the web edition; nothing here reads or writes anything.
//
// The schedule is Leitner's: a pair answered right moves one box up (at most to box 5),
// one answered wrong or out of time goes back to box 1. A pair is due again once the
// days of its box have passed since it was last asked: box 1 at once (the next game),
// box 2 after 1 day, box 3 after 3, box 4 after 7, box 5 after 14. A right answer to a
// pair that was not yet due (asked because the list had nothing else) keeps its box.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "console/storage.h"
#include "vocabulary/word_list.h"

namespace game {

using console::Day;
using vocabulary::Direction;
using vocabulary::WordPair;

enum class Judgement { right, wrong, timeOut };

inline constexpr int Boxes = 5;
inline constexpr std::array<int, Boxes + 1> BoxDays{0, 0, 1, 3, 7, 14};  // by box, from 1

struct PairProgress {
  int box = 1;
  int right = 0;
  int wrong = 0;
  int timeOuts = 0;
  Day lastAsked = 0;
  bool operator==(const PairProgress&) const = default;
};

struct GameRecord {
  int number = 0;
  Day date = 0;
  Direction direction = Direction::forward;
  std::string list;  // the list's name: its file's name, or "built-in"
  int words = 0;
  int right = 0;
  int wrong = 0;  // time-outs included
  bool operator==(const GameRecord&) const = default;
};

struct Progress {
  // By direction, then by the pair's texts (PairKey).
  std::array<std::unordered_map<std::string, PairProgress>, 2> pairs;
  std::map<int, GameRecord> games;  // by number
  // The text holds lines that compacting would fold (answers, or an unfinished last line).
  bool compactable = false;

  const PairProgress* find(Direction direction, const WordPair& pair) const;
  // Counts the answer and moves the pair in the schedule.
  void record(int game, Day day, Judgement judgement, const WordPair& pair);
};

std::string PairKey(const WordPair& pair);
bool IsDue(const PairProgress& pair, Day today);

// ---- The text format ----

inline constexpr std::string_view ProgressVersionLine = "KAVOR progress 1";

struct ProgressReading {
  std::optional<Progress> progress;  // none: the text is damaged or of another version
  bool otherVersion = false;         // written by a KAVOR that is newer
  std::string error;                 // "line N: what"
};

// A pure function. An unfinished last line (no line end) is an answer that never got
// written and is left out.
ProgressReading ReadProgress(std::string_view text);
// The whole progress, compacted: the version line, the pairs, the games that have words.
std::string WriteProgress(const Progress& progress);
// The journal's lines, appended as a game goes on.
std::string GameStartLine(const GameRecord& game);
std::string AnswerLine(int game, Day day, Judgement judgement, const WordPair& pair);

std::string DateText(Day day);  // YYYY-MM-DD
// A list's name as the progress keeps it: a tab or a line end in a file's name would split
// its line and make the whole progress unreadable, so each control character becomes '?'.
std::string StoredListName(std::string_view name);

// ---- Choosing the words of a game ----

// The pairs of a game in the order asked, `count` of them, as indexes into `pairs`
// (`progress[i]` is pair i's record, null when never asked). A pure function of its
// arguments; `random` gives 0 <= r < 1.
// - The pairs in box 1 (missed last time, the latest first) take every word but count/5,
//   which go to new pairs while there are any; then come the other due pairs (lowest box,
//   longest ago first), more new pairs, and the pairs not yet due (the soonest first).
//   The chosen ones are asked in random order.
// - No pair comes twice until every pair of the list has come once.
std::vector<std::size_t> ChooseWords(const std::vector<const PairProgress*>& progress, Day today,
                                     int count, const std::function<double()>& random);

}  // namespace game

// What the learner did, for --learn: the record of every pair per direction and the games.
// Shared by the terminal and the web edition; nothing here reads or writes anything.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "console/storage.h"
#include "game/word_chooser.h"
#include "vocabulary/word_list.h"

namespace learning {

using console::Day;
using game::Judgement;
using vocabulary::Direction;
using vocabulary::WordPair;

// Counts, game numbers and times stop at this: the largest whole number a double holds
// exactly, so that the page's script reads them as they are. A kept value above it is
// damage, and counting never overflows.
inline constexpr std::int64_t MaxCount = (std::int64_t{1} << 53) - 1;

struct PairProgress {
  std::int64_t right = 0;
  std::int64_t wrong = 0;
  std::int64_t timeOuts = 0;
  Day lastAsked = 0;  // the day of the pair's last judged answer
  // The memory model's state (see schedule.h).
  Day firstAsked = 0;     // the day of the pair's first judged answer
  double difficulty = 0;  // 1..10
  double stability = 0;   // days until recall falls to 90 %
  Day due = 0;            // the first day on which the pair is due
  bool operator==(const PairProgress&) const = default;
};

struct GameRecord {
  std::int64_t number = 0;
  Day date = 0;
  Direction direction = Direction::forward;
  std::string list;  // the list's name: its file's name, or "built-in"
  std::int64_t words = 0;
  std::int64_t right = 0;
  std::int64_t wrong = 0;  // time-outs included
  std::int64_t timeOuts = 0;
  std::int64_t milliseconds = 0;  // the time its answers took, word shown to Enter or time-out
  // How much is really remembered: the answers to pairs that were due, each the pair's
  // first answer of its day, and how many of them were right.
  std::int64_t dueAnswers = 0;
  std::int64_t dueRight = 0;
  bool operator==(const GameRecord&) const = default;
};

// The hash and equality of a pair's key (PairKey), which also take the pair itself, so
// that a pair's record is found without making its key.
struct PairKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const;
  std::size_t operator()(const WordPair& pair) const;
};
struct PairKeyEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a == b; }
  bool operator()(const WordPair& pair, std::string_view key) const;
  bool operator()(std::string_view key, const WordPair& pair) const { return (*this)(pair, key); }
};

struct Progress {
  // By direction, then by the pair's texts (PairKey).
  std::array<std::unordered_map<std::string, PairProgress, PairKeyHash, PairKeyEqual>, 2> pairs;
  std::map<std::int64_t, GameRecord> games;  // by number
  // The text holds lines that compacting would fold (answers, or an unfinished last line).
  bool compactable = false;

  const PairProgress* find(Direction direction, const WordPair& pair) const;
  // Counts the answer, which took `milliseconds` from the word shown to Enter or time-out,
  // in its game and its pair, and moves the pair in the schedule. The pair's first answer
  // of a day on which it was due counts among the game's due answers too.
  void record(std::int64_t game, Day day, Judgement judgement, const WordPair& pair,
              std::int64_t milliseconds);
};

std::size_t DirectionIndex(Direction direction);
std::string PairKey(const WordPair& pair);

}  // namespace learning

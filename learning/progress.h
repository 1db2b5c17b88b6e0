// What the learner did, for --learn: the record of every pair per direction and the games.
// Shared by the terminal and the web edition; nothing here reads or writes anything.
#pragma once

#include <array>
#include <map>
#include <string>
#include <unordered_map>

#include "console/storage.h"
#include "game/word_chooser.h"
#include "vocabulary/word_list.h"

namespace learning {

using console::Day;
using game::Judgement;
using vocabulary::Direction;
using vocabulary::WordPair;

struct PairProgress {
  int box = 1;  // Leitner's box, while the schedule is the box ladder
  int right = 0;
  int wrong = 0;
  int timeOuts = 0;
  Day lastAsked = 0;
  // The memory model's state (see schedule.h): filled by the schedule that uses it.
  Day firstAsked = 0;     // the day of the pair's first judged answer
  double difficulty = 0;  // 1..10
  double stability = 0;   // days until recall falls to 90 %
  Day due = 0;            // the first day on which the pair is due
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
  int timeOuts = 0;
  long long milliseconds = 0;  // the time its answers took, word shown to Enter or time-out
  bool operator==(const GameRecord&) const = default;
};

struct Progress {
  // By direction, then by the pair's texts (PairKey).
  std::array<std::unordered_map<std::string, PairProgress>, 2> pairs;
  std::map<int, GameRecord> games;  // by number
  // The text holds lines that compacting would fold (answers, or an unfinished last line).
  bool compactable = false;

  const PairProgress* find(Direction direction, const WordPair& pair) const;
  // Counts the answer in its game and its pair, with the `milliseconds` it took, and moves
  // the pair in the schedule.
  void record(int game, Day day, Judgement judgement, const WordPair& pair,
              long long milliseconds = 0);
};

std::size_t DirectionIndex(Direction direction);
std::string PairKey(const WordPair& pair);

}  // namespace learning

/*
 * Counts a judged answer in its game and its pair, then hands the pair to Reschedule. Records are
 * keyed by both texts joined with a tab, while lookups take the pair itself, so hash and equality
 * must treat a pair exactly as its joined key. A game must be in the map before its first answer
 * is recorded.
 */
#include "learning/progress.h"

#include <algorithm>
#include <cstdint>

#include "learning/schedule.h"

namespace learning {
namespace {

void CountOne(std::int64_t& count) {
  if (count < MaxCount) ++count;
}

}  // namespace

std::size_t DirectionIndex(Direction direction) {
  return direction == Direction::forward ? 0 : 1;
}

// The tab keeps "ab" with "c" apart from "a" with "bc".
std::string PairKey(const WordPair& pair) {
  std::string key;
  key.reserve(pair.shown.size() + pair.answer.size() + 1);
  key += pair.shown;
  key += '\t';
  key += pair.answer;
  return key;
}

namespace {

// FNV-1a, 64 bits, over the bytes of a key: taken a piece at a time, so that a pair hashes
// as its key does.
constexpr std::uint64_t HashStart = 14695981039346656037u;
std::uint64_t HashOn(std::uint64_t hash, std::string_view bytes) {
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  return hash;
}

}  // namespace

std::size_t PairKeyHash::operator()(std::string_view key) const {
  return static_cast<std::size_t>(HashOn(HashStart, key));
}

std::size_t PairKeyHash::operator()(const WordPair& pair) const {
  return static_cast<std::size_t>(HashOn(HashOn(HashOn(HashStart, pair.shown), "\t"), pair.answer));
}

bool PairKeyEqual::operator()(const WordPair& pair, std::string_view key) const {
  // The size test comes first: it puts the tab's index in range and keeps the two texts from
  // overlapping in the key.
  return key.size() == pair.shown.size() + 1 + pair.answer.size() && key.starts_with(pair.shown) &&
         key[pair.shown.size()] == '\t' && key.ends_with(pair.answer);
}

const PairProgress* Progress::find(Direction direction, const WordPair& pair) const {
  const auto& byKey = pairs[DirectionIndex(direction)];
  const auto found = byKey.find(pair);
  return found == byKey.end() ? nullptr : &found->second;
}

void Progress::record(std::int64_t game, Day day, Judgement judgement, const WordPair& pair,
                      std::int64_t milliseconds) {
  // Throws std::out_of_range for an unknown game number, before any count has changed.
  GameRecord& record = games.at(game);
  // A game's counts move together, or its words would no longer add up.
  const bool counted = record.words < MaxCount;
  if (counted) {
    ++record.words;
    // Neither term exceeds MaxCount, so the sum fits in 64 bits before it is capped; a negative
    // time adds 0.
    record.milliseconds = std::min(
        MaxCount, record.milliseconds + std::clamp<std::int64_t>(milliseconds, 0, MaxCount));
  }
  auto& byKey = pairs[DirectionIndex(record.direction)];
  auto found = byKey.find(pair);
  const bool isNew = found == byKey.end();
  if (isNew) found = byKey.emplace(PairKey(pair), PairProgress{}).first;
  PairProgress& p = found->second;
  // Must come before Reschedule, which moves the schedule this test reads.
  if (counted && !isNew && day > p.lastAsked && IsDue(p, day)) {
    ++record.dueAnswers;
    if (judgement == Judgement::right) ++record.dueRight;
  }
  if (judgement == Judgement::right) {
    if (counted) ++record.right;
    CountOne(p.right);
  } else {
    if (counted) ++record.wrong;
    if (counted && judgement == Judgement::timeOut) ++record.timeOuts;
    // A time-out raises wrong and timeOuts in the game, but only timeOuts in the pair.
    CountOne(judgement == Judgement::wrong ? p.wrong : p.timeOuts);
  }
  Reschedule(p, isNew, judgement, day);
}

}  // namespace learning

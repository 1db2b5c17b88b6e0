#include "vocabulary/list_reading.h"

#include <bit>
#include <cstdint>
#include <functional>

#include "vocabulary/letters.h"

namespace vocabulary {

void AddError(WordListReading& reading, WordListError error) {
  if (reading.errorCount == 0) reading.pairs = {};
  if (reading.errors.size() < MostErrorsShown) reading.errors.push_back(std::move(error));
  ++reading.errorCount;
}

std::optional<WordListError> ReadSide(std::string_view utf8, bool quoted, bool answerSide,
                                      std::size_t limit, const SidePlace& place,
                                      std::string& side) {
  const auto sideColumn = [&] {
    return place.lineText ? static_cast<int>(CharactersBefore(*place.lineText, place.start)) + 1
                          : place.column;
  };
  const auto error = [&](WordListError::Kind kind, int column) {
    WordListError e{kind, place.line, column};
    e.answerSide = answerSide;
    return e;
  };
  side.clear();
  if (const auto unshowable = AppendInCodePage(utf8, quoted, side)) {
    const int column = place.lineText ? static_cast<int>(CharactersBefore(
                                            *place.lineText, place.offset + unshowable->offset)) +
                                            1
                                      : sideColumn();
    WordListError e = error(WordListError::unshowable, column);
    e.character = unshowable->character;
    return e;
  }
  // Inside quotes too: a space at either end would only misplace the template.
  const std::size_t first = side.find_first_not_of(' ');
  if (first == std::string::npos) return error(WordListError::emptySide, sideColumn());
  const std::size_t last = side.find_last_not_of(' ');
  if (first > 0 || last + 1 < side.size()) side = side.substr(first, last - first + 1);
  // An answer's ß, ä, ö and ü take two cells where the game writes them as SS, AE, OE and
  // UE.
  std::size_t cells = side.size();
  if (answerSide) {
    for (char c : side)
      cells += c == '\xE1' || c == '\x84' || c == '\x94' || c == '\x81' || c == '\x8E' ||
               c == '\x99' || c == '\x9A';
  }
  if (cells > limit) {
    WordListError e = error(WordListError::tooLong, sideColumn());
    e.limit = limit;
    return e;
  }
  return std::nullopt;
}

void DropDuplicates(std::vector<WordPair>& pairs) {
  if (pairs.size() < 2) return;
  // Open addressing, at most half full: a slot holds a kept pair's index and 32 bits of its
  // hash, so that a pair is compared only with those likely the same. Eight bytes a slot,
  // two to four slots a pair, and no copy of any text.
  const std::size_t slots = std::bit_ceil(2 * pairs.size());
  constexpr std::uint64_t Empty = UINT64_MAX;
  std::vector<std::uint64_t> table(slots, Empty);
  const std::hash<std::string_view> hash;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const WordPair& pair = pairs[i];
    // Sixty-four bits also where a size is thirty-two, as in the web edition.
    std::uint64_t h = std::uint64_t{hash(pair.shown)} * 0x9E3779B97F4A7C15u + hash(pair.answer);
    h ^= h >> 29;
    const auto tag = static_cast<std::uint32_t>(h >> 32);
    auto slot = static_cast<std::size_t>(h & (slots - 1));
    bool seen = false;
    for (; table[slot] != Empty; slot = (slot + 1) & (slots - 1)) {
      if (static_cast<std::uint32_t>(table[slot] >> 32) == tag &&
          pairs[static_cast<std::uint32_t>(table[slot])] == pair) {
        seen = true;
        break;
      }
    }
    if (seen) continue;
    if (kept != i) pairs[kept] = std::move(pairs[i]);
    table[slot] = (std::uint64_t{tag} << 32) | kept++;
  }
  pairs.resize(kept);
}

void FinishReading(WordListReading& reading) {
  if (reading.errorCount == 0 && reading.pairs.empty()) {
    AddError(reading, {WordListError::noPair, 0, 0});
  }
  if (reading.errorCount > 0) {
    reading.pairs = {};
    return;
  }
  DropDuplicates(reading.pairs);
}

}  // namespace vocabulary

// The rules the word-list reader keeps for any bytes at all, checked by its fuzz target
// and by the unit test that replays the seed corpus.
#pragma once

#include <string>
#include <string_view>

#include "game/game_layout.h"
#include "vocabulary/word_list.h"

namespace word_list_invariants {

// The limits the programs read a list with.
inline constexpr vocabulary::WordListLimits Limits{game::layout::LongestCentredWord(),
                                                   game::layout::LongestCentredWord()};

// "" when every rule holds, else the first one broken. A `fileName` that ends in ".kvtml"
// reads the bytes as a KVTML file.
inline std::string CheckReader(std::string_view bytes, const std::string& fileName = "") {
  using vocabulary::Direction;
  vocabulary::WordListRequest request;
  request.limits = Limits;
  request.fileName = fileName;
  const auto reading = vocabulary::ReadWordList(bytes, request);
  if (reading.pairs.empty() == reading.errors.empty()) {
    return "either pairs or errors, never both and never neither";
  }
  if (reading.errors.size() > vocabulary::MostErrorsShown ||
      reading.errorCount < reading.errors.size()) {
    return "more errors kept than are shown, or fewer counted than kept";
  }
  // Lines as XML counts them, which a lone CR also ends; a text list's are no more.
  int lines = 1;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    lines +=
        bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'));
  }
  for (const auto& error : reading.errors) {
    // An error about the whole list is at line 0, column 0.
    const bool wholeList = error.line == 0 && error.column == 0;
    if (!wholeList && (error.line < 1 || error.line > lines || error.column < 1)) {
      return "an error outside the list: line " + std::to_string(error.line) + ", column " +
             std::to_string(error.column);
    }
    if (vocabulary::DescribeError(error).empty()) return "an error without words";
  }
  for (const auto& pair : reading.pairs) {
    for (const std::string* side : {&pair.shown, &pair.answer}) {
      if (side->empty() || side->size() > Limits.answer) return "a side empty or too long";
      if (side->front() == ' ' || side->back() == ' ') return "a side with spaces around it";
      for (unsigned char c : *side) {
        if (c < 0x20 || c == 0x7F) return "a side with a control character";
      }
    }
  }
  if (!reading.pairs.empty()) {
    // What the writer makes of the pairs reads back as the same pairs.
    const auto again = vocabulary::ReadWordList(
        vocabulary::WriteWordList(reading.pairs, Direction::forward), Direction::forward, Limits);
    if (again.pairs != reading.pairs) return "the written list does not read back the same";
  }
  return "";
}

}  // namespace word_list_invariants

// The steps that every reader of a list shares: a side's text into the code page and
// checked against its place, the errors kept to a bound and counted, the duplicates
// dropped, the reading finished whole or not at all.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vocabulary/word_list.h"

namespace vocabulary {

// Keeps `error` among the shown ones while there is room, and counts it. The first error
// drops the pairs read so far: a refused list holds no memory for them.
void AddError(WordListReading& reading, WordListError error);

// Where a side's text stands, for the errors about it.
struct SidePlace {
  int line;
  int column;  // of the side as a whole, when `lineText` is not given
  // The line, when the text is its own bytes from `offset` on and the side starts at
  // `start`: the columns are then counted only for an error.
  std::optional<std::string_view> lineText = std::nullopt;
  std::size_t offset = 0;
  std::size_t start = 0;
};

// `utf8` (well-formed) as a side in the code page, spaces around it dropped, in `side`;
// or the error that refuses it. With `quoted`, a doubled quote stands for one.
std::optional<WordListError> ReadSide(std::string_view utf8, bool quoted, bool answerSide,
                                      std::size_t limit, const SidePlace& place, std::string& side);

// Keeps the first of every pair that occurs more than once, in order; in time and memory
// linear in the pairs.
void DropDuplicates(std::vector<WordPair>& pairs);

// The end of every reading: the duplicates dropped, a list without pairs refused, and no
// pair left where there are errors.
void FinishReading(WordListReading& reading);

}  // namespace vocabulary

// The built-in word list and the two tables it is loaded into.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vocabulary {

inline constexpr int WordCount = 734;

// The pairs in table order, Dutch first: string 2i-1 is DutchWords[i], 2i is GermanWords[i]
// (counting from 1). Umlauts are the code-page-437 bytes 0x8E, 0x99 and 0x9A.
extern const std::array<std::string_view, 2 * WordCount> VocabularyData;

// Indexes 1..WordCount; index 0 stays empty. Filled once by LoadVocabulary, then read-only.
extern std::array<std::string, WordCount + 1> GermanWords;
extern std::array<std::string, WordCount + 1> DutchWords;

void LoadVocabulary();

}  // namespace vocabulary

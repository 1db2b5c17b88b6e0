// Where the game screen puts what it shows. The game draws by these places; the reading
// of the screen for screen readers, the tools and the test players find things by them.
#pragma once

#include <cstddef>

namespace game::layout {

// The left panel: the German word, the answer field and the right answer, each centred
// between the panel's inner columns.
inline constexpr int GermanRow = 8;
inline constexpr int AnswerRow = 13;
inline constexpr int RightAnswerRow = 18;
inline constexpr int PanelFirstColumn = 2;
inline constexpr int PanelLastColumn = 38;

// The right panel: labels at column 52, three-column numbers at 66.
inline constexpr int LabelColumn = 52;
inline constexpr int ValueColumn = 66;
inline constexpr int ValueLastColumn = ValueColumn + 2;
inline constexpr int WordsRow = 8;
inline constexpr int RightRow = 10;
inline constexpr int WrongRow = 11;
inline constexpr int PercentageRow = 13;
inline constexpr int SecondsRow = 18;

// The verdict line, the score bar and the closing prompt.
inline constexpr int VerdictRow = 21;
inline constexpr int BarRow = 23;
inline constexpr int BarCells = 79;
inline constexpr int PromptRow = 25;
inline constexpr int PromptColumn = 34;

// Integer division: lengths 3 to 14 start at columns 19 down to 14.
constexpr int CentredColumn(std::size_t length) {
  return 21 - (static_cast<int>(length) + 1) / 2;
}

// What ClearFeedback blanks of the panel's three rows between two words.
inline constexpr int FeedbackFirstColumn = 4;
inline constexpr int FeedbackLastColumn = PanelLastColumn;

// The longest word that, centred, stands within the blanked columns: longer ones would
// leave letters behind for the next word. It bounds both sides of a learner's own list
// (the word shown, and the answer in the field and as the right answer).
constexpr std::size_t LongestCentredWord() {
  std::size_t length = 1;
  while (CentredColumn(length + 1) >= FeedbackFirstColumn &&
         CentredColumn(length + 1) + static_cast<int>(length) <= FeedbackLastColumn) {
    ++length;
  }
  return length;
}
static_assert(LongestCentredWord() == 34);

}  // namespace game::layout

// The word game: one game of fifty words on its own screen.
#pragma once

#include <cstdint>
#include <string>

#include "game/word_chooser.h"

namespace game {

inline constexpr int WordsPerGame = 50;
// What SecondsLeft holds while the word has no time limit: it never counts down.
inline constexpr std::int16_t NoTimeLimit = INT16_MAX;
inline constexpr int PauseSeconds = 3;

// The running answer, lent to the answer field for one call: the seconds left, and the
// text being edited.
extern std::int16_t SecondsLeft;
extern std::string AnswerText;

// Plays one game; returns after Esc at the closing prompt or at once after Esc in a word.
// The plain game asks the built-in list, German shown, every pair equally likely.
void PlayGame();
// Gives whether the game was played to its closing prompt (and not left with Esc in a word).
bool PlayGame(const GameWords& words, WordChooser& chooser);
// Blanks what one word leaves: the German word, the answer, the right answer, the verdict.
void ClearFeedback();
// The fixed frame of the game screen, on a cleared screen.
void DrawGameScreen();

// The answer field: colours 0 on 7, no optional exit keys. With `foldAccents` a typed key
// enters what answer_rules.h says (its capital; SS for ß).
void AnswerField(std::string& FieldText, int FieldRow, int FieldColumn, int FieldLength,
                 std::int16_t& ExitKey, bool foldAccents = false);
// A one-line editor that counts SecondsLeft down while it waits for keys. Ends on Enter,
// Esc, time-up (as Enter) or an optional exit key enabled in ExitKeyMask.
void EditField(int FieldRow, int FieldColumn, int FieldLength, std::string& FieldText,
               std::int16_t& ExitKey, std::uint16_t ExitKeyMask);

}  // namespace game

// How an answer is shown and matched: capitals, the letter template, the comparison.
#pragma once

#include <string>

namespace game {

// a-z to A-Z, and with `foldAccents` the code page's accented pairs too: ä Ä, ö Ö, ü Ü,
// é É, ç Ç, ñ Ñ, å Å, æ Æ. Every other byte stays.
std::string Capitals(std::string text, bool foldAccents);
// The first and the last letter with dots between, in capitals; a space inside the answer
// shows as itself. One letter alone shows as itself.
std::string AnswerTemplate(const std::string& answer, bool foldAccents);
// Right when both are the same in capitals: same length, same bytes.
bool Matches(const std::string& typed, const std::string& answer, bool foldAccents);

}  // namespace game

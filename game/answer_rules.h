// How an answer is shown and matched: capitals, the letter template, the comparison, and
// what a typed key enters.
//
// With `foldAccents` (the learner's own lists, and the built-in list reversed) the rules
// are those of German capitals: ß is SS (as the built-in list writes STRASSE), a small
// letter of the code page's accented pairs shows as its capital, and an answer may be typed
// on a plain keyboard, Ä, Ö and Ü as AE, OE and UE, ß as ss. Without it (the built-in list
// shown German first) only a-z fold, as they always have.
#pragma once

#include <string>

namespace game {

// a-z to A-Z, and with `foldAccents` the code page's accented pairs too (ä Ä, ö Ö, ü Ü,
// é É, ç Ç, ñ Ñ, å Å, æ Æ) and ß to SS. Every other byte stays: a small letter whose
// capital the code page lacks (ë, è...) shows small.
std::string Capitals(std::string text, bool foldAccents);
// The first and the last letter of the capitals with dots between; a space inside the
// answer shows as itself. One letter alone shows as itself.
std::string AnswerTemplate(const std::string& answer, bool foldAccents);
// The cells the answer field has: the template's, and with `foldAccents` one more for each
// Ä, Ö or Ü, so that AE, OE and UE fit.
int AnswerFieldLength(const std::string& answer, bool foldAccents);
// Right when both are the same in capitals. With `foldAccents`, spaces after the typed
// text do not count, and AE, OE and UE are Ä, Ö and Ü.
bool Matches(const std::string& typed, const std::string& answer, bool foldAccents);
// What typing the code-page byte `key` enters in the field: the key itself, or with
// `foldAccents` its capital (SS for ß).
std::string TypedText(char key, bool foldAccents);

}  // namespace game

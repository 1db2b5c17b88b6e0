/*
 * Folds answers and typed keys to one capital form, byte by byte, and builds the template, field
 * length and comparison on it. With foldAccents, Spelled then widens Ä, Ö and Ü to two letters,
 * for measuring and comparing but not in the text returned. It knows only the capitals, so text
 * must pass through Capitals first.
 */
#include "game/answer_rules.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace game {
namespace {

// Small and capital, in code page 437.
constexpr std::array<std::pair<char, char>, 8> AccentedPairs{{
    {'\x84', '\x8E'},  // ä Ä
    {'\x94', '\x99'},  // ö Ö
    {'\x81', '\x9A'},  // ü Ü
    {'\x82', '\x90'},  // é É
    {'\x87', '\x80'},  // ç Ç
    {'\xA4', '\xA5'},  // ñ Ñ
    {'\x86', '\x8F'},  // å Å
    {'\x91', '\x92'},  // æ Æ
}};

constexpr char SharpS = '\xE1';

// The capitals with their plain-keyboard spelling.
constexpr std::array<std::pair<char, std::string_view>, 3> Umlauts{{
    {'\x8E', "AE"},
    {'\x99', "OE"},
    {'\x9A', "UE"},
}};

// The capitals with Ä, Ö and Ü written as a plain keyboard writes them.
std::string Spelled(const std::string& capitals) {
  std::string spelled;
  spelled.reserve(capitals.size() + 4);
  for (char c : capitals) {
    const auto* umlaut = std::find_if(Umlauts.begin(), Umlauts.end(),
                                      [c](const auto& entry) { return entry.first == c; });
    if (umlaut == Umlauts.end()) {
      spelled += c;
    } else {
      spelled += umlaut->second;
    }
  }
  return spelled;
}

}  // namespace

std::string Capitals(std::string text, bool foldAccents) {
  std::string capitals;
  capitals.reserve(text.size());
  for (char c : text) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (foldAccents && c == SharpS) {
      // One byte becomes two here, so the append at the loop's end is skipped.
      capitals += "SS";
      continue;
    } else if (foldAccents) {
      for (const auto& [small, capital] : AccentedPairs) {
        // No capital in the table is also a small letter there, so running on after a match
        // changes nothing more.
        if (c == small) c = capital;
      }
    }
    capitals += c;
  }
  return capitals;
}

std::string AnswerTemplate(const std::string& answer, bool foldAccents) {
  std::string shape = Capitals(answer, foldAccents);
  // Comparing i + 1 keeps an empty answer from wrapping the unsigned size; "DE KAT" gives "D.
  // ..T".
  for (std::size_t i = 1; i + 1 < shape.size(); ++i) {
    if (shape[i] != ' ') shape[i] = '.';
  }
  return shape;
}

int AnswerFieldLength(const std::string& answer, bool foldAccents) {
  const std::string capitals = Capitals(answer, foldAccents);
  std::size_t length = capitals.size();
  if (foldAccents) length = Spelled(capitals).size();
  return static_cast<int>(length);
}

bool Matches(const std::string& typed, const std::string& answer, bool foldAccents) {
  if (!foldAccents) return Capitals(typed, false) == Capitals(answer, false);
  std::string text = Capitals(typed, true);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // Both sides are spelled out, so FUER and FÜR meet as FUER whichever side has the umlaut.
  return Spelled(text) == Spelled(Capitals(answer, true));
}

std::string TypedText(char key, bool foldAccents) {
  if (!foldAccents) return std::string(1, key);
  return Capitals(std::string(1, key), true);
}

}  // namespace game

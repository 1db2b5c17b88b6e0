#include "game/answer_rules.h"

#include <array>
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

}  // namespace

std::string Capitals(std::string text, bool foldAccents) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (foldAccents) {
      for (const auto& [small, capital] : AccentedPairs) {
        if (c == small) c = capital;
      }
    }
  }
  return text;
}

std::string AnswerTemplate(const std::string& answer, bool foldAccents) {
  std::string shape = answer;
  for (std::size_t i = 1; i + 1 < shape.size(); ++i) {
    if (shape[i] != ' ') shape[i] = '.';
  }
  return Capitals(shape, foldAccents);
}

bool Matches(const std::string& typed, const std::string& answer, bool foldAccents) {
  return Capitals(typed, foldAccents) == Capitals(answer, foldAccents);
}

}  // namespace game

// Playing the finished program in a real terminal: the screens, the keys, a game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>

#include "console/cp437.h"
#include "game/game_layout.h"
#include "tests/tmux_session.h"
#include "vocabulary/vocabulary.h"

namespace {

using e2e::TmuxSession;
using namespace game::layout;

const std::string Kavor = KAVOR_BINARY;

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string utf8Of(const std::string& cp437) {
  std::string text;
  for (char c : cp437) text += console::glyphOf(static_cast<std::uint8_t>(c));
  return text;
}

// The Dutch word for the German word on the terminal's screen.
std::string translationOf(const std::string& shownGerman) {
  vocabulary::LoadVocabulary();
  for (int i = 1; i <= vocabulary::WordCount; ++i) {
    if (utf8Of(vocabulary::GermanWords[i]) == shownGerman) return vocabulary::DutchWords[i];
  }
  return "";
}

class Play : public testing::Test {
 protected:
  Play() : session("sh -c " + e2e::quote(Kavor + "; echo EXIT=$?; sleep 600")) {}

  std::string row(int n) const {
    const auto rows = session.rows();
    return n - 1 < static_cast<int>(rows.size()) ? rows[n - 1] : "";
  }
  // The left panel's text on a row of the game screen.
  std::string panel(int n) const {
    const std::string line = row(n);
    // Columns are cells; the frame's glyphs are several bytes each, so cut by cells.
    std::string result;
    std::size_t i = 0;
    int column = 0;
    while (i < line.size() && column < PanelLastColumn + 1) {
      std::size_t length = 1;
      const auto lead = static_cast<unsigned char>(line[i]);
      if (lead >= 0xF0)
        length = 4;
      else if (lead >= 0xE0)
        length = 3;
      else if (lead >= 0xC0)
        length = 2;
      ++column;
      if (column >= PanelFirstColumn && column <= PanelLastColumn) result += line.substr(i, length);
      i += length;
    }
    return trimmed(result);
  }
  void toMenu() {
    ASSERT_TRUE(session.waitForText("Druk op een willekeurige toets")) << session.screen();
    session.send("Enter");
    ASSERT_TRUE(session.waitForText("HOOFDMENU")) << session.screen();
  }
  void toGame() {
    toMenu();
    session.send("1", true);
    ASSERT_TRUE(session.waitUntil([&] { return !panel(GermanRow).empty(); })) << session.screen();
  }

  TmuxSession session;
};

TEST_F(Play, TheMenuTheInstructionsAndBackThenNineLeaves) {
  toMenu();
  EXPECT_NE(row(1).find("KAVOR"), std::string::npos);
  EXPECT_NE(row(12).find("1. Kavor woordenspel spelen"), std::string::npos) << row(12);
  session.send("x", true);  // refused with a beep; the menu stays
  session.send("2", true);
  ASSERT_TRUE(session.waitForText("INSTRUKTIES")) << session.screen();
  EXPECT_NE(row(12).find("uit \u00e9\u00e9n woord"), std::string::npos) << row(12);
  EXPECT_NE(row(24).find("Esc. Terug naar hoofdmenu"), std::string::npos) << row(24);
  session.send("Up");  // an extended key: refused, the screen stays
  session.send("Escape");
  ASSERT_TRUE(session.waitUntil([&] {
    return session.screen().find("INSTRUKTIES") == std::string::npos;
  })) << session.screen();
  EXPECT_NE(row(9).find("HOOFDMENU"), std::string::npos) << session.screen();
  session.send("9", true);
  ASSERT_TRUE(session.waitForText("EXIT=0")) << session.screen();
  EXPECT_EQ(session.pane("#{alternate_on}"), "0");
  EXPECT_EQ(session.pane("#{cursor_flag}"), "1");
}

TEST_F(Play, ARightAnswerInSmallLettersThenAWrongOneThenEscBackToTheMenu) {
  toGame();
  const std::string german = panel(GermanRow);
  const std::string dutch = translationOf(german);
  ASSERT_FALSE(dutch.empty()) << "not in the vocabulary: " << german;
  EXPECT_EQ(panel(AnswerRow),
            dutch.substr(0, 1) + std::string(dutch.size() - 2, '.') + dutch.back());
  std::string small = dutch;
  std::transform(small.begin(), small.end(), small.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  session.send(e2e::quote(small), true);
  session.send("Enter");
  ASSERT_TRUE(session.waitForText("GOED")) << session.screen();
  EXPECT_EQ(panel(RightAnswerRow), dutch);
  EXPECT_TRUE(std::regex_search(row(RightRow), std::regex(R"(Goed\.+: +1\b)"))) << row(RightRow);
  EXPECT_TRUE(std::regex_search(row(PercentageRow), std::regex(R"(Perc\.+: +100\b)")))
      << row(PercentageRow);

  // The next word: Ctrl+S and Ctrl+Q are keys, not flow control; Ctrl+Y clears the field.
  ASSERT_TRUE(session.waitUntil([&] { return session.screen().find("GOED") == std::string::npos; }))
      << session.screen();
  session.send("C-s");
  session.send("zz", true);
  session.send("C-q");
  ASSERT_TRUE(session.waitUntil([&] { return panel(AnswerRow).rfind("ZZ", 0) == 0; }))
      << panel(AnswerRow);
  session.send("C-y");
  ASSERT_TRUE(session.waitUntil([&] { return panel(AnswerRow).empty(); })) << panel(AnswerRow);
  session.send("q", true);
  session.send("Enter");
  ASSERT_TRUE(session.waitForText("FOUT")) << session.screen();
  EXPECT_TRUE(std::regex_search(row(WrongRow), std::regex(R"(Fout\.+: +1\b)"))) << row(WrongRow);
  EXPECT_TRUE(std::regex_search(row(PercentageRow), std::regex(R"(Perc\.+: +50\b)")))
      << row(PercentageRow);

  // Esc and the next key in one go (as tmux sends Alt+X, and a slow link delivers a quick
  // Esc then X): the Esc is still Esc, and ends the game.
  session.send("M-x");
  ASSERT_TRUE(session.waitUntil([&] {
    return row(9).find("HOOFDMENU") != std::string::npos &&
           session.screen().find("Tijd") == std::string::npos;
  })) << session.screen();
}

}  // namespace

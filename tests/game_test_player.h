// For the game's tests: the game screen's layout as an image, a cell-by-cell comparison
// that names the differing cells, and a player that plays whole games on the virtual
// machine by reading the screen.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/screen.h"
#include "console/virtual_machine.h"
#include "game/game.h"
#include "game/game_layout.h"
#include "kit/publisher_notice.h"
#include "tests/screen_image.h"
#include "vocabulary/vocabulary.h"

namespace game_test {

using console::attributeOf;
using console::Cell;

using screen_test::BlackOnGrey;
using screen_test::BlinkingWhite;
using screen_test::Describe;
using screen_test::Esc;
using screen_test::FilledCell;
using screen_test::Green;
using screen_test::Grey;
using screen_test::LightRed;
using screen_test::SameScreen;
using screen_test::ScreenImage;
using screen_test::ShadedCell;
using screen_test::White;
using screen_test::WhiteOnBrown;
using screen_test::YellowOnBlue;

// Every cell differs from anything the game draws, so a missed clearing shows.
inline void Scribble(console::Screen& screen) {
  for (int row = 1; row <= console::Rows; ++row) {
    for (int column = 1; column <= console::Columns; ++column) {
      screen.setColor((row + 2 * column) % 16, (row + column) % 8);
      screen.locate(row, column, true);
      screen.print(std::string(1, static_cast<char>('a' + (row + column) % 26)));
    }
  }
  screen.setColor(7, 0);
  screen.locate(1, 1, true);
}

// Exactly `count` characters, spaces included, where the width is part of what is checked
// (the three-column numbers); Screen::textAt drops the spaces at either end.
inline std::string TextAt(const console::Screen& screen, int row, int column, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>(screen.at(row, column + i).ch);
  return text;
}

// ---- The game screen, from its layout tables ----
// Written out place by place on purpose: these images are what the game's own layout
// header (game/game_layout.h) is held to. Tests that only find things use the header.

inline ScreenImage GameFrame() {
  ScreenImage image;
  image.rule(2, 1, 79, YellowOnBlue, 0xC9, 0xCD, 0xBB);
  image.rule(3, 1, 79, YellowOnBlue, 0xBA, ' ', 0xBA);
  image.put(3, 5, "KAVOR", YellowOnBlue);
  const std::string notice = kit::PublisherNoticeLine();
  EXPECT_EQ(notice.size(), 24u) << "the layout places a 24-character notice line";
  image.put(3, 52, notice, YellowOnBlue);
  image.rule(4, 1, 79, YellowOnBlue, 0xC8, 0xCD, 0xBC);

  for (int row = 7; row <= 19; ++row) image.rule(row, 1, 39, White, 0xBA, ' ', 0xBA);
  image.rule(6, 1, 39, White, 0xC9, 0xCD, 0xBB);
  image.rule(10, 1, 39, White, 0xC7, 0xC4, 0xB6);
  image.rule(16, 1, 39, White, 0xC7, 0xC4, 0xB6);
  image.rule(20, 1, 39, White, 0xC8, 0xCD, 0xBC);

  for (int row = 6; row <= 20; ++row) image.rule(row, 42, 38, WhiteOnBrown, 0xBA, ' ', 0xBA);
  for (int top : {6, 16}) image.rule(top, 42, 38, WhiteOnBrown, 0xC9, 0xCD, 0xBB);
  for (int bottom : {15, 20}) image.rule(bottom, 42, 38, WhiteOnBrown, 0xC8, 0xCD, 0xBC);

  image.fill(22, 1, 79, White, 0xCD);
  image.fill(24, 1, 79, White, 0xCD);
  return image;
}

// What ClearFeedback leaves: its blanks are light grey on black, also inside the panel.
inline void PutClearedFeedback(ScreenImage& image) {
  for (int row : {8, 13, 18}) image.fill(row, 4, 35, Grey);
  image.fill(21, 1, 79, Grey);
}

// The statistics box as a game starts, and the time label with 45.
inline void PutStartStatistics(ScreenImage& image) {
  image.put(8, 52, "Woorden.....:   0", WhiteOnBrown);
  image.put(10, 52, "Goed........:   0", WhiteOnBrown);
  image.put(11, 52, "Fout........:   0", WhiteOnBrown);
  image.put(13, 52, "Perc........:   -", WhiteOnBrown);
  image.put(18, 52, "Tijd........:  45", WhiteOnBrown);
}

using game::layout::CentredColumn;

// The words of the left panel's row, without the blanks around them.
inline std::string PanelText(const console::Screen& screen, int row) {
  return screen.textAt(row, game::layout::PanelFirstColumn, game::layout::PanelLastColumn);
}

// The index of the pair whose German word is `german`; 0 when there is none.
inline int PairOf(const std::string& german) {
  for (int i = 1; i <= vocabulary::WordCount; ++i) {
    if (vocabulary::GermanWords[i] == german) return i;
  }
  return 0;
}

inline std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

inline bool PromptShown(const console::Screen& screen) {
  constexpr std::string_view Prompt = "Druk op ESCAPE";
  for (std::size_t i = 0; i < Prompt.size(); ++i) {
    const int column = game::layout::PromptColumn + static_cast<int>(i);
    if (screen.at(game::layout::PromptRow, column) !=
        Cell{static_cast<std::uint8_t>(Prompt[i]), BlinkingWhite}) {
      return false;
    }
  }
  return true;
}

// One word of a game on `words`, on the virtual machine: the learner types `typed` (each
// byte a key) and Enter into the first field, then Esc once it is judged. What was seen:
// the field as asked, and the screen with its verdict (`seen` false where none came).
struct OneWord {
  console::Screen asked, judged;
  bool seen = false;
};

inline OneWord PlayOneWord(const game::GameWords& words, const std::string& typed) {
  console::VirtualConsole vc;
  OneWord word;
  bool typedIn = false;
  vc.machine.onWait([&] {
    const console::Screen& screen = vc.screen();
    if (word.seen) return;
    if (!typedIn && screen.cursorVisible() && screen.cursorRow() == game::layout::AnswerRow) {
      word.asked = screen;
      vc.machine.type(typed);
      vc.machine.pressKey("\r");
      typedIn = true;
    } else if (typedIn && TextAt(screen, game::layout::VerdictRow, 1, 79) != std::string(79, ' ')) {
      word.judged = screen;
      word.seen = true;
      vc.machine.pressKey("\x1B");
    }
  });
  vc.machine.setTimeLimit(vc.machine.clock() + 600);
  game::UniformChooser chooser;
  game::PlayGame(words, chooser);
  return word;
}

// ---- The player ----

// One word as the player met it.
struct PlayedWord {
  std::string german;      // as the screen showed it
  std::string dutch;       // its pair's translation
  console::Screen asked;   // when the field first waited for a key
  console::Screen judged;  // at the first wait after the field closed: the pause
  bool reachedPause = false;
};

// Plays through the machine's wait hook: whenever the answer field waits for a key (the
// cursor shown on row 13) for a word it has not answered yet, it types what `answer`
// gives for that word; at the first wait after the field, what `duringPause` gives; at
// the closing prompt's n-th wait, the n-th batch of keys of `atPrompt`.
class TestPlayer {
 public:
  using Answer = std::function<std::string(int wordNumber, const std::string& dutch)>;

  TestPlayer(console::VirtualConsole& vc, Answer answer) : vc_(vc), answer_(std::move(answer)) {
    vocabulary::LoadVocabulary();
    vc.machine.setTimeLimit(vc.machine.clock() + 50 * 60.0);
    vc.machine.onWait([this] { step(); });
  }
  TestPlayer(const TestPlayer&) = delete;
  TestPlayer& operator=(const TestPlayer&) = delete;

  std::function<std::string(int wordNumber)> duringPause;
  std::vector<std::vector<std::string>> atPrompt = {{Esc}};

  const std::vector<PlayedWord>& words() const { return words_; }
  const PlayedWord& word(int number) const { return words_.at(number - 1); }
  bool promptSeen() const { return promptWaits_ > 0; }
  // How often the closing prompt waited for a key.
  std::size_t promptWaits() const { return promptWaits_; }
  // The screen at the prompt's last wait.
  const console::Screen& atLastPromptWait() const { return lastPromptScreen_; }
  // The tones queued up to the moment the prompt first waited.
  std::size_t tonesBeforePrompt() const { return tonesBeforePrompt_; }

 private:
  void step() {
    const console::Screen& screen = vc_.screen();
    const bool fieldWaiting =
        screen.cursorVisible() && screen.cursorRow() == game::layout::AnswerRow;
    if (fieldWaiting) {
      if (inField_) return;
      inField_ = true;
      PlayedWord word;
      word.german = PanelText(screen, game::layout::GermanRow);
      const int pair = PairOf(word.german);
      if (pair == 0) ADD_FAILURE() << "no German word on the screen: \"" << word.german << "\"";
      word.dutch = vocabulary::DutchWords[pair];
      word.asked = screen;
      words_.push_back(word);
      vc_.machine.type(answer_(static_cast<int>(words_.size()), word.dutch));
      return;
    }
    if (inField_) {
      inField_ = false;
      words_.back().judged = screen;
      words_.back().reachedPause = true;
      if (duringPause) vc_.machine.type(duringPause(static_cast<int>(words_.size())));
      return;
    }
    if (PromptShown(screen)) {
      if (promptWaits_ == 0) tonesBeforePrompt_ = vc_.machine.toneLog().size();
      lastPromptScreen_ = screen;
      if (promptWaits_ < atPrompt.size()) {
        for (const std::string& key : atPrompt[promptWaits_]) vc_.machine.pressKey(key);
      }
      ++promptWaits_;
    }
  }

  console::VirtualConsole& vc_;
  Answer answer_;
  std::vector<PlayedWord> words_;
  bool inField_ = false;
  std::size_t promptWaits_ = 0;
  std::size_t tonesBeforePrompt_ = 0;
  console::Screen lastPromptScreen_;
};

inline std::string RightInSmallLetters(int, const std::string& dutch) {
  return Lower(dutch) + "\r";
}
// The template left as it is: its dots make it wrong.
inline std::string JustEnter(int, const std::string&) {
  return "\r";
}

}  // namespace game_test

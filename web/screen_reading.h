// What the web page needs to know of the program's screen, read from the places where
// the program draws it: which screen shows, its text, and in the game the word, the
// answer, the verdict, the counts and the seconds left. The program itself stays as it
// is; the page keeps a screen reader's mirror of it from these readings.
#pragma once

#include <string>

#include "console/screen.h"

namespace console {

enum class Showing { other, title, menu, instructions, game, gameOver };

Showing whatShows(const Screen& screen);

// A stretch of a row, as UTF-8 with the spaces around it left off.
std::string textAt(const Screen& screen, int row, int firstColumn, int lastColumn);

// Reads one screen after another and tells the page what changed, as JSON:
//   {"screen": "menu", "label": <the text field's name>, "lines": [<the screen's text>],
//    "answer": <the answer field's text>, "caret": <the cursor's place in it>,
//    "word": <parts>, "statistics": <sentence>, "say": <parts to announce now>}
// where parts are [["text"], ["Wort", "de"], ...]: text, and text in another language.
class ScreenReader {
 public:
  // "" when the page's mirror would stay as it is.
  std::string read(const Screen& screen);

 private:
  std::string shown_;  // the last description given
  Showing showing_ = Showing::other;
  std::string german_;        // the German word asked
  std::string first_, last_;  // its answer template's letters
  int letters_ = 0;
  bool fieldShown_ = false;  // the answer field was on the screen
  std::string verdict_;
  int seconds_ = -1;  // the countdown as last read
};

}  // namespace console

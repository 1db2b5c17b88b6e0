// What the web page needs to know of the program's screen, read from the places where
// the program draws it: which screen shows, its text, and in the game the word, the
// answer, the verdict, the counts and the seconds left. The program itself stays as it
// is; the page keeps a screen reader's mirror of it from these readings.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/screen.h"

namespace console {

enum class Showing { other, title, menu, instructions, game, gameOver, missed };

Showing whatShows(const Screen& screen);

// A stretch of a row, as UTF-8 with the spaces around it left off.
std::string textAt(const Screen& screen, int row, int firstColumn, int lastColumn);

// Reads one screen after another and tells the page what changed, as JSON:
//   {"screen": "menu", "label": <the text field's name>, "lines": [<the screen's sentences>],
//    "answer": <the answer field's text>, "caret": <the cursor's place in it>,
//    "word": <parts>, "statistics": <sentence>, "time": <the seconds left, as a sentence>,
//    "insert": <the answer field inserts>, "say": <parts to announce now>}
// where parts are [["text"], ["Wort", "de"], ...]: text, and text in another language.
class ScreenReader {
 public:
  using Parts = std::vector<std::pair<std::string, std::string>>;  // text, language

  // "" when the page's mirror would stay as it is.
  std::string read(const Screen& screen);
  // The languages of the shown word and of the answer (BCP 47), empty where unknown: the
  // word is marked with its own, and the answer's is named.
  void setLanguages(std::array<std::string, 2> languages) { languages_ = std::move(languages); }
  // A key the program was handed (a browser's key value, no modifier held): Insert turns
  // the answer field's insert mode on and off, which the screen does not show. Each word's
  // field begins without it.
  void keyTaken(std::string_view key, int held);

 private:
  // What one screen tells the page.
  struct Reading {
    std::vector<std::string> lines;
    std::string answer;
    int caret = 0;
    Parts word;
    std::string statistics, time;
    Parts say;
  };
  // The answer field's columns on its row; none while it is not on the screen.
  struct Field {
    int first = 0, last = -1;
    bool shown() const { return first > 0; }
  };

  static Field fieldOn(const Screen& screen);
  void readText(const Screen& screen, bool newScreen, Reading& reading);
  static std::vector<std::string> missedLines(const Screen& screen);
  void readGame(const Screen& screen, bool newScreen, Reading& reading);
  static void readAnswer(const Screen& screen, const Field& field, Reading& reading);
  void readWord(const Screen& screen, const Field& field);
  Parts wordParts(int number) const;
  void tellCountdown(const Screen& screen, Parts& say);
  std::string describe(Showing showing, const Reading& reading);

  std::string shown_;  // the last description given
  Showing showing_ = Showing::other;
  std::array<std::string, 2> languages_;
  std::string word_;          // the word asked
  std::string first_, last_;  // its answer template's first and last letter
  int letters_ = 0;           // the answer's letters, spaces not counted
  int words_ = 0;             // the answer's words
  bool fieldShown_ = false;   // the answer field was on the screen
  bool insert_ = false;       // the field inserts rather than types over
  std::string verdict_;
  int seconds_ = -1;  // the countdown as last read
};

}  // namespace console

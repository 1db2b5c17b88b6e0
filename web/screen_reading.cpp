#include "web/screen_reading.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "game/game_layout.h"

namespace console {
namespace {

using namespace game::layout;
constexpr int PanelFirst = PanelFirstColumn, PanelLast = PanelLastColumn;
constexpr int ValueFirst = ValueColumn, ValueLast = ValueLastColumn;
constexpr int FieldBackground = 7;
// The seconds left at which the countdown is announced.
constexpr std::array<int, 4> CalledSeconds{30, 15, 10, 5};

// Text with the boxes, bands and shades taken out, runs of spaces made one.
std::string plainRow(const Screen& screen, int row) {
  std::string text;
  bool space = true;
  for (int column = 1; column <= Columns; ++column) {
    const std::uint8_t ch = screen.at(row, column).ch;
    const bool drawn = (ch >= 0xB0 && ch <= 0xDF) || ch == ' ' || ch == 0;
    if (drawn) {
      if (!space) text += ' ';
      space = true;
    } else {
      text += glyphOf(ch);
      space = false;
    }
  }
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The number the game printed there, or -1 where there is none ("-").
int numberAt(const Screen& screen, int row) {
  int value = -1;
  for (int column = ValueFirst; column <= ValueLast; ++column) {
    const std::uint8_t ch = screen.at(row, column).ch;
    if (ch >= '0' && ch <= '9') value = (value < 0 ? 0 : 10 * value) + (ch - '0');
  }
  return value;
}

void appendJson(std::string& json, std::string_view text) {
  json += '"';
  for (char c : text) {
    if (c == '"' || c == '\\') json += '\\';
    if (static_cast<unsigned char>(c) < 0x20) continue;
    json += c;
  }
  json += '"';
}

using Parts = std::vector<std::pair<std::string, std::string>>;  // text, language

void appendParts(std::string& json, const Parts& parts) {
  json += '[';
  for (std::size_t i = 0; i < parts.size(); ++i) {
    json += i ? ",[" : "[";
    appendJson(json, parts[i].first);
    if (!parts[i].second.empty()) {
      json += ',';
      appendJson(json, parts[i].second);
    }
    json += ']';
  }
  json += ']';
}

constexpr std::array<std::string_view, 6> ScreenNames{"other",        "title", "menu",
                                                      "instructions", "game",  "gameOver"};

// What the text field stands for on each screen: what the program waits for.
constexpr std::array<std::string_view, 6> FieldLabels{"KAVOR",
                                                      "Druk op een toets om te beginnen",
                                                      "Maak uw keuze: 1, 2 of 9",
                                                      "Escape: terug naar het hoofdmenu",
                                                      "Antwoord",
                                                      "Druk op Escape"};

}  // namespace

Showing whatShows(const Screen& screen) {
  if (screen.shows(8, 52, "Woorden.....: ")) {
    return screen.shows(25, 34, "Druk op ESCAPE") ? Showing::gameOver : Showing::game;
  }
  // The instructions are drawn over the menu.
  if (screen.shows(6, 5, "INSTRUKTIES")) return Showing::instructions;
  if (screen.shows(9, 34, "HOOFDMENU")) return Showing::menu;
  if (screen.shows(15, 26, "Druk op een willekeurige toets")) return Showing::title;
  return Showing::other;
}

// The text there as the page shows it, in UTF-8.
std::string textAt(const Screen& screen, int row, int firstColumn, int lastColumn) {
  std::string text;
  for (char c : screen.textAt(row, firstColumn, lastColumn)) {
    text += glyphOf(static_cast<std::uint8_t>(c));
  }
  return text;
}

std::string ScreenReader::read(const Screen& screen) {
  const Showing showing = whatShows(screen);
  const bool inGame = showing == Showing::game || showing == Showing::gameOver;
  Parts say;
  const bool newScreen = showing != showing_;
  showing_ = showing;

  // The screen's text, for all but the game, whose parts are told one by one.
  std::vector<std::string> lines;
  if (!inGame) {
    for (int row = 1; row <= Rows; ++row) {
      std::string line = plainRow(screen, row);
      if (!line.empty()) lines.push_back(std::move(line));
    }
    if (newScreen) {
      std::string all;
      for (const std::string& line : lines) all += (all.empty() ? "" : ". ") + line;
      say.push_back({all, ""});
    }
    german_.clear();
    verdict_.clear();
    fieldShown_ = false;
  }

  // The answer field: the cells in the field's colours on its row.
  int fieldFirst = 0, fieldLast = -1;
  if (inGame) {
    for (int column = PanelFirst; column <= PanelLast; ++column) {
      if (backgroundOf(screen.at(AnswerRow, column).attr) != FieldBackground) continue;
      if (fieldFirst == 0) fieldFirst = column;
      fieldLast = column;
    }
  }
  const bool field = fieldFirst > 0;
  std::string answer;
  int caret = 0;
  if (field) {
    for (int column = fieldFirst; column <= fieldLast; ++column) {
      answer += glyphOf(screen.at(AnswerRow, column).ch);
    }
    while (!answer.empty() && answer.back() == ' ') answer.pop_back();
    if (screen.cursorVisible() && screen.cursorRow() == AnswerRow) {
      caret = std::max(0, std::min(screen.cursorColumn(), fieldLast + 1) - fieldFirst);
    }
  }

  const int words = inGame ? numberAt(screen, WordsRow) : -1;
  const int right = inGame ? numberAt(screen, RightRow) : -1;
  const int wrong = inGame ? numberAt(screen, WrongRow) : -1;
  const int percentage = inGame ? numberAt(screen, PercentageRow) : -1;
  std::string statistics;
  if (inGame && words >= 0) {
    statistics = std::to_string(words) + (words == 1 ? " woord" : " woorden") + " gehad, " +
                 std::to_string(right) + " goed, " + std::to_string(wrong) + " fout";
    if (percentage >= 0) statistics += ", " + std::to_string(percentage) + " procent goed";
    statistics += ".";
  }

  // A new word: the field comes up, or comes back with the verdict cleared away. Its
  // answer template (first letter, dots, last letter) is read as it first shows.
  const std::string verdict = inGame ? textAt(screen, VerdictRow, 1, Columns) : "";
  const bool newWord = field && (!fieldShown_ || (!verdict_.empty() && verdict.empty()));
  if (newWord) {
    german_ = textAt(screen, GermanRow, PanelFirst, PanelLast);
    letters_ = fieldLast - fieldFirst + 1;
    first_ = std::string(glyphOf(screen.at(AnswerRow, fieldFirst).ch));
    last_ = std::string(glyphOf(screen.at(AnswerRow, fieldLast).ch));
    seconds_ = numberAt(screen, SecondsRow);
  }
  Parts word;
  if (inGame && !german_.empty()) {
    word = {{"Woord " + std::to_string(words + (verdict.empty() ? 1 : 0)) + ": ", ""},
            {german_, "de"},
            {". In het Nederlands " + std::to_string(letters_) + " letters, van " + first_ +
                 " tot " + last_ + ".",
             ""}};
  }
  if (newWord) say.insert(say.end(), word.begin(), word.end());

  // The countdown, at a few of its seconds only.
  if (field && !newWord) {
    const int seconds = numberAt(screen, SecondsRow);
    if (seconds != seconds_ && seconds >= 0) {
      seconds_ = seconds;
      for (int called : CalledSeconds) {
        if (seconds == called) say.push_back({"Nog " + std::to_string(seconds) + " seconden.", ""});
      }
    }
  }

  // The verdict, with the right word.
  if (verdict != verdict_ && !verdict.empty()) {
    std::string told = verdict == "GOED" ? "Goed." : verdict == "FOUT" ? "Fout." : "Tijd is om.";
    if (verdict != "GOED") {
      told += " Het goede woord is " + textAt(screen, RightAnswerRow, PanelFirst, PanelLast) + ".";
    }
    say.push_back({told, ""});
  }
  verdict_ = verdict;
  fieldShown_ = field;
  if (inGame && newScreen && showing == Showing::gameOver) {
    say.push_back({"Het spel is uit. " + statistics + " Druk op Escape.", ""});
  }

  std::string json = "{\"screen\":";
  appendJson(json, ScreenNames[static_cast<int>(showing)]);
  json += ",\"label\":";
  std::string label(FieldLabels[static_cast<int>(showing)]);
  if (showing == Showing::game && letters_ > 0)
    label += ", " + std::to_string(letters_) + " letters";
  appendJson(json, label);
  json += ",\"lines\":[";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) json += ',';
    appendJson(json, lines[i]);
  }
  json += "],\"answer\":";
  appendJson(json, answer);
  json += ",\"caret\":" + std::to_string(caret) + ",\"word\":";
  appendParts(json, inGame ? word : Parts{});
  json += ",\"statistics\":";
  appendJson(json, statistics);
  // What is said is new each time; the rest only when it differs.
  const std::string state = json;
  if (!say.empty()) {
    json += ",\"say\":";
    appendParts(json, say);
  }
  json += "}";
  if (say.empty() && state == shown_) return "";
  shown_ = state;
  return json;
}

}  // namespace console

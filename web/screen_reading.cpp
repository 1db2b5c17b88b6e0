#include "web/screen_reading.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "game/game_layout.h"
#include "web/json.h"

namespace console {
namespace {

using namespace game::layout;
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
  for (int column = ValueColumn; column <= ValueLastColumn; ++column) {
    const std::uint8_t ch = screen.at(row, column).ch;
    if (ch >= '0' && ch <= '9') value = (value < 0 ? 0 : 10 * value) + (ch - '0');
  }
  return value;
}

using Parts = ScreenReader::Parts;

std::string secondsLeft(int seconds) {
  return "Nog " + std::to_string(seconds) + (seconds == 1 ? " seconde." : " seconden.");
}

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

constexpr std::array<std::string_view, 7> ScreenNames{"other", "title",    "menu",  "instructions",
                                                      "game",  "gameOver", "missed"};

// What the text field stands for on each screen: what the program waits for.
constexpr std::array<std::string_view, 7> FieldLabels{"KAVOR",
                                                      "Druk op een toets om te beginnen",
                                                      "Maak uw keuze: 1, 2 of 9",
                                                      "Escape: terug naar het hoofdmenu",
                                                      "Antwoord",
                                                      "Druk op Escape",
                                                      "Escape: terug naar het hoofdmenu"};

// The pairs missed in a game in learn mode, drawn after it (shell/missed_pairs.cpp): the
// title, a pair a row with its right answer from a column of its own, and the way back.
constexpr int MissedTitleRow = 6, MissedTitleColumn = 5;
constexpr std::string_view MissedTitle = "GEMIST IN DIT SPEL, MET HET GOEDE ANTWOORD";
constexpr int MissedFirstRow = 8, MissedLastRow = 20, MissedShownColumn = 5,
              MissedAnswerColumn = 42;

// Ends a sentence: a row that ends so is not given another stop.
bool endsSentence(const std::string& text) {
  return !text.empty() && std::string_view(".!?:").find(text.back()) != std::string_view::npos;
}

// The rows' text as the screen's sentences: a row that goes on in the next one (which
// starts with a small letter) is joined to it, as the screen breaks it only for its width.
std::vector<std::string> sentencesOf(const Screen& screen) {
  std::vector<std::string> sentences;
  bool goesOn = false;
  for (int row = 1; row <= Rows; ++row) {
    std::string line = plainRow(screen, row);
    if (line.empty()) {
      goesOn = false;
      continue;
    }
    const bool small = line.front() >= 'a' && line.front() <= 'z';
    if (goesOn && small && !sentences.empty()) {
      sentences.back() += ' ' + line;
    } else {
      sentences.push_back(std::move(line));
    }
    goesOn = !endsSentence(sentences.back());
  }
  return sentences;
}

// The sentences as one text to say, each with its stop.
std::string spoken(const std::vector<std::string>& sentences) {
  std::string text;
  for (const std::string& sentence : sentences) {
    if (!text.empty()) text += ' ';
    text += sentence;
    if (!endsSentence(sentence)) text += '.';
  }
  return text;
}

std::string statisticsOf(const Screen& screen) {
  const int words = numberAt(screen, WordsRow);
  if (words < 0) return "";
  std::string statistics = std::to_string(words) + (words == 1 ? " woord" : " woorden") +
                           " gehad, " + std::to_string(numberAt(screen, RightRow)) + " goed, " +
                           std::to_string(numberAt(screen, WrongRow)) + " fout";
  const int percentage = numberAt(screen, PercentageRow);
  if (percentage >= 0) statistics += ", " + std::to_string(percentage) + " procent goed";
  return statistics + ".";
}

// The answer's language as "In het ...", from its tag's first part; none where the
// language is unknown or has no name here.
std::string inLanguage(std::string_view tag) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 24> Names{{
      {"ar", "Arabisch"}, {"cs", "Tsjechisch"}, {"da", "Deens"},    {"de", "Duits"},
      {"el", "Grieks"},   {"en", "Engels"},     {"es", "Spaans"},   {"fi", "Fins"},
      {"fr", "Frans"},    {"fy", "Fries"},      {"hu", "Hongaars"}, {"it", "Italiaans"},
      {"ja", "Japans"},   {"la", "Latijn"},     {"nb", "Noors"},    {"nl", "Nederlands"},
      {"nn", "Noors"},    {"no", "Noors"},      {"pl", "Pools"},    {"pt", "Portugees"},
      {"ru", "Russisch"}, {"sv", "Zweeds"},     {"tr", "Turks"},    {"zh", "Chinees"},
  }};
  std::string primary(tag.substr(0, tag.find('-')));
  for (char& c : primary) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (const auto& [code, name] : Names) {
    if (code == primary) return "In het " + std::string(name);
  }
  return "";
}

// A count in words where it is small: "twee woorden".
std::string wordsCount(int words) {
  static constexpr std::array<std::string_view, 5> Small{"", "één", "twee", "drie", "vier"};
  return (words < static_cast<int>(Small.size()) ? std::string(Small[words])
                                                 : std::to_string(words)) +
         " woorden";
}

// How long the answer is: "8 letters", or "twee woorden en 10 letters".
std::string lengthOf(int words, int letters) {
  const std::string count = std::to_string(letters) + (letters == 1 ? " letter" : " letters");
  return words > 1 ? wordsCount(words) + " en " + count : count;
}

std::string verdictTold(const Screen& screen, const std::string& verdict) {
  if (verdict == "GOED") return "Goed.";
  return (verdict == "FOUT" ? "Fout." : "Tijd is om.") + std::string(" Het goede woord is ") +
         textAt(screen, RightAnswerRow, PanelFirstColumn, PanelLastColumn) + ".";
}

}  // namespace

Showing whatShows(const Screen& screen) {
  if (screen.shows(WordsRow, LabelColumn, "Woorden.....: ")) {
    return screen.shows(PromptRow, PromptColumn, "Druk op ESCAPE") ? Showing::gameOver
                                                                   : Showing::game;
  }
  // The instructions are drawn over the menu.
  if (screen.shows(6, 5, "INSTRUKTIES")) return Showing::instructions;
  if (screen.shows(MissedTitleRow, MissedTitleColumn, MissedTitle)) return Showing::missed;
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

// The answer field: the cells in the field's colours on its row.
ScreenReader::Field ScreenReader::fieldOn(const Screen& screen) {
  Field field;
  for (int column = PanelFirstColumn; column <= PanelLastColumn; ++column) {
    if (backgroundOf(screen.at(AnswerRow, column).attr) != FieldBackground) continue;
    if (field.first == 0) field.first = column;
    field.last = column;
  }
  return field;
}

std::string ScreenReader::read(const Screen& screen) {
  const Showing showing = whatShows(screen);
  const bool newScreen = showing != showing_;
  showing_ = showing;
  Reading reading;
  if (showing == Showing::game || showing == Showing::gameOver) {
    readGame(screen, newScreen, reading);
  } else {
    readText(screen, newScreen, reading);
  }
  return describe(showing, reading);
}

// The screen's text, for all but the game, whose parts are told one by one: told whole
// as the screen comes up.
// The missed pairs' screen, a sentence a pair: "Haus: huis"; the rest as it shows.
std::vector<std::string> ScreenReader::missedLines(const Screen& screen) {
  std::vector<std::string> lines{plainRow(screen, MissedTitleRow)};
  for (int row = MissedFirstRow; row <= MissedLastRow; ++row) {
    const std::string shown = textAt(screen, row, MissedShownColumn, MissedAnswerColumn - 1);
    const std::string answer = textAt(screen, row, MissedAnswerColumn, Columns);
    if (shown.empty()) continue;
    lines.push_back(answer.empty() ? shown : shown + ": " + answer);
  }
  for (int row = MissedLastRow + 1; row <= Rows; ++row) {
    if (std::string line = plainRow(screen, row); !line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

void ScreenReader::readText(const Screen& screen, bool newScreen, Reading& reading) {
  reading.lines = showing_ == Showing::missed ? missedLines(screen) : sentencesOf(screen);
  if (newScreen) reading.say.push_back({spoken(reading.lines), ""});
  word_.clear();
  verdict_.clear();
  fieldShown_ = false;
}

void ScreenReader::readGame(const Screen& screen, bool newScreen, Reading& reading) {
  const Field field = fieldOn(screen);
  if (field.shown()) readAnswer(screen, field, reading);
  reading.statistics = statisticsOf(screen);
  // A new word: the field comes up, or comes back with the verdict cleared away.
  const std::string verdict = textAt(screen, VerdictRow, 1, Columns);
  const bool newWord = field.shown() && (!fieldShown_ || (!verdict_.empty() && verdict.empty()));
  if (newWord) readWord(screen, field);
  // The word asked is the one after those counted, until its verdict counts it; the
  // closing screen still shows the last one.
  if (!word_.empty()) {
    const bool asking = verdict.empty() && showing_ == Showing::game;
    reading.word = wordParts(numberAt(screen, WordsRow) + (asking ? 1 : 0));
  }
  if (newWord) {
    reading.say.insert(reading.say.end(), reading.word.begin(), reading.word.end());
  } else if (field.shown()) {
    tellCountdown(screen, reading.say);
  }
  if (verdict != verdict_ && !verdict.empty())
    reading.say.push_back({verdictTold(screen, verdict), ""});
  verdict_ = verdict;
  fieldShown_ = field.shown();
  if (newScreen && showing_ == Showing::gameOver) {
    reading.say.push_back({"Het spel is uit. " + reading.statistics + " Druk op Escape.", ""});
  }
}

// The answer as the field shows it, and the cursor's place in it.
void ScreenReader::readAnswer(const Screen& screen, const Field& field, Reading& reading) {
  for (int column = field.first; column <= field.last; ++column) {
    reading.answer += glyphOf(screen.at(AnswerRow, column).ch);
  }
  while (!reading.answer.empty() && reading.answer.back() == ' ') reading.answer.pop_back();
  if (screen.cursorVisible() && screen.cursorRow() == AnswerRow) {
    reading.caret = std::max(0, std::min(screen.cursorColumn(), field.last + 1) - field.first);
  }
  const int seconds = numberAt(screen, SecondsRow);
  if (seconds >= 0) {
    reading.time = secondsLeft(seconds);
  }
}

// The word asked, and its answer template (first letter, dots, last letter) as it first
// shows; a space in it stands between two words.
void ScreenReader::readWord(const Screen& screen, const Field& field) {
  word_ = textAt(screen, GermanRow, PanelFirstColumn, PanelLastColumn);
  letters_ = 0;
  words_ = 0;
  bool inWord = false;
  for (int column = field.first; column <= field.last; ++column) {
    const bool letter = screen.at(AnswerRow, column).ch != ' ';
    if (letter) ++letters_;
    if (letter && !inWord) ++words_;
    inWord = letter;
  }
  insert_ = false;
  first_ = std::string(glyphOf(screen.at(AnswerRow, field.first).ch));
  last_ = std::string(glyphOf(screen.at(AnswerRow, field.last).ch));
  seconds_ = numberAt(screen, SecondsRow);
}

void ScreenReader::keyTaken(std::string_view key, int held) {
  if (key == "Insert" && held == 0 && fieldShown_ && showing_ == Showing::game) insert_ = !insert_;
}

ScreenReader::Parts ScreenReader::wordParts(int number) const {
  const std::string language = inLanguage(languages_[1]);
  const std::string length = lengthOf(words_, letters_);
  return {{"Woord " + std::to_string(number) + ": ", ""},
          {word_, languages_[0]},
          {". " + (language.empty() ? "Het antwoord heeft " + length : language + " " + length) +
               ", van " + first_ + " tot " + last_ + ".",
           ""}};
}

// The countdown, at a few of its seconds only.
void ScreenReader::tellCountdown(const Screen& screen, Parts& say) {
  const int seconds = numberAt(screen, SecondsRow);
  if (seconds == seconds_ || seconds < 0) return;
  seconds_ = seconds;
  if (std::find(CalledSeconds.begin(), CalledSeconds.end(), seconds) != CalledSeconds.end()) {
    say.push_back({secondsLeft(seconds), ""});
  }
}

std::string ScreenReader::describe(Showing showing, const Reading& reading) {
  std::string json = "{\"screen\":";
  appendJson(json, ScreenNames[static_cast<int>(showing)]);
  json += ",\"label\":";
  std::string label(FieldLabels[static_cast<int>(showing)]);
  if (showing == Showing::game && letters_ > 0) {
    label += (words_ > 1 ? ", " + wordsCount(words_) + ", " : ", ") + std::to_string(letters_) +
             (letters_ == 1 ? " letter" : " letters");
  }
  appendJson(json, label);
  json += ",\"lines\":[";
  for (std::size_t i = 0; i < reading.lines.size(); ++i) {
    if (i) json += ',';
    appendJson(json, reading.lines[i]);
  }
  json += "],\"answer\":";
  appendJson(json, reading.answer);
  json += ",\"caret\":" + std::to_string(reading.caret) + ",\"word\":";
  appendParts(json, reading.word);
  json += ",\"statistics\":";
  appendJson(json, reading.statistics);
  json += ",\"time\":";
  appendJson(json, reading.time);
  json += insert_ && showing == Showing::game ? ",\"insert\":true" : ",\"insert\":false";
  // What is said is new each time; the rest only when it differs.
  const std::string state = json;
  if (!reading.say.empty()) {
    json += ",\"say\":";
    appendParts(json, reading.say);
  }
  json += "}";
  if (reading.say.empty() && state == shown_) return "";
  shown_ = state;
  return json;
}

}  // namespace console

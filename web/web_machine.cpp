#include "web/web_machine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "game/game_layout.h"
#include "kit/screen_lines.h"
#include "vga/vga.h"
#include "web/browser_keys.h"
#include "web/screen_reading.h"

// The page's half, in web/library.js.
extern "C" {
void kavor_start(const char* look);
void kavor_present(const void* cells, const int* changes, int changeCount, int cursorRow,
                   int cursorColumn, int cursorVisible);
void kavor_wait(double milliseconds);
int kavor_next_key(char* name, int capacity);
void kavor_tone(double frequency, double start, double seconds, double now);
int kavor_audible();
void kavor_bell();
void kavor_end();
void kavor_fail(const char* message);
double kavor_hidden_seconds();
void kavor_reading(const char* description);
void kavor_note(const char* text);
}

namespace console {
namespace {

static_assert(sizeof(Cell) == 2 && sizeof(std::array<std::array<Cell, Columns>, Rows>) == 4000,
              "the page reads the cells as 2000 pairs of character and attribute bytes");

// [[1,2,3],[4,5,6]]
template <std::size_t Size>
std::string jsonArrays(const std::vector<std::array<int, Size>>& arrays) {
  std::string json = "[";
  for (const auto& numbers : arrays) {
    if (json.size() > 1) json += ',';
    for (std::size_t i = 0; i < Size; ++i) json += (i ? "," : "[") + std::to_string(numbers[i]);
    json += ']';
  }
  return json + "]";
}

// What the page needs to draw like the text mode, as JSON: cell, font, palette, blink
// rates, the glyph of every code-page byte, the shapes of the drawn ones and the shades'
// 4x2 tiles, the accented capitals' marks; the game's rows that a page short of room must still
// show, from the panels' top to the verdict; and its right panel, for a page too narrow for both
// side by side. The row above the German word's box, where the left panel begins.
constexpr int GameRowsFirst = game::layout::GermanRow - 3;
// Where the screen is too narrow for its 80 columns, a game shows its left panel (the
// word, the answer, the verdict), its rows from the panels' top, and under it the right
// one (the counts and the time): the right panel's columns and the rows of its text.
constexpr int SideFirstColumn = game::layout::PanelLastColumn + 3;
constexpr int SideFirstRow = game::layout::WordsRow - 1;
constexpr int SideLastRow = game::layout::SecondsRow + 1;
constexpr int PanelsFirstRow = game::layout::GermanRow - 2;

std::string lookDescription() {
  using namespace vga;
  std::string json =
      "{\"cellWidth\":" + std::to_string(CellWidth) +
      ",\"cellHeight\":" + std::to_string(CellHeight) +
      ",\"baseline\":" + std::to_string(Baseline) + ",\"cursorTop\":" + std::to_string(CursorTop) +
      ",\"cursorHeight\":" + std::to_string(CursorHeight) +
      ",\"fontSize\":" + std::to_string(FontSize) + ",\"gameRows\":[" +
      std::to_string(GameRowsFirst) + "," + std::to_string(game::layout::VerdictRow) +
      "],\"side\":{\"columns\":[" + std::to_string(SideFirstColumn) + "," +
      std::to_string(Columns) + "],\"rows\":[" + std::to_string(SideFirstRow) + "," +
      std::to_string(SideLastRow) + "],\"leftRows\":[" + std::to_string(PanelsFirstRow) + "," +
      std::to_string(game::layout::VerdictRow) + "]},\"fontFamily\":\"";
  json += FontFamily;
  json += "\",\"textBlinkMs\":" + std::to_string(std::lround(TextBlinkSeconds * 1000)) +
          ",\"cursorBlinkMs\":" + std::to_string(std::lround(CursorBlinkSeconds * 1000)) +
          ",\"palette\":[";
  for (std::size_t i = 0; i < Palette.size(); ++i) {
    json += (i ? ",\"" : "\"") + std::string(Palette[i]) + "\"";
  }
  json += "],\"glyphs\":[";
  for (int byte = 0; byte < 256; ++byte) {
    json += (byte ? "," : "") + std::to_string(codePointOf(static_cast<std::uint8_t>(byte)));
  }
  json += "],\"shapes\":{";
  bool first = true;
  for (int byte = 0; byte < 256; ++byte) {
    const auto ch = static_cast<std::uint8_t>(byte);
    if (!isDrawn(ch) || shadeOf(ch) != 0) continue;
    std::vector<std::array<int, 4>> rects;
    for (const Rect& r : glyphShape(ch)) rects.push_back({r.x, r.y, r.width, r.height});
    json += (first ? "\"" : ",\"") + std::to_string(byte) + "\":" + jsonArrays(rects);
    first = false;
  }
  // Shades as their tile, so the page can repeat it evenly at any scale.
  json += "},\"shades\":{";
  for (int shade = 1; shade <= 3; ++shade) {
    std::vector<std::array<int, 3>> runs;
    for (const PixelRun& run : shadeTiles()[shade - 1]) runs.push_back({run.x, run.y, run.width});
    json += (shade > 1 ? ",\"" : "\"") + std::to_string(0xAF + shade) + "\":" + jsonArrays(runs);
  }
  // The accented capitals: their plain letter and their mark.
  json += "},\"accentRows\":" + std::to_string(AccentRows) + ",\"accents\":{";
  for (const Accented& accented : accentedCapitals()) {
    std::vector<std::array<int, 4>> rects;
    for (const Rect& r : accented.mark) rects.push_back({r.x, r.y, r.width, r.height});
    json += (json.back() == '{' ? "\"" : ",\"") + std::to_string(accented.ch) +
            "\":{\"letter\":\"" + accented.letter + (accented.below ? "\",\"below\":true" : "\"") +
            ",\"mark\":" + jsonArrays(rects) + "}";
  }
  json += "}}";
  return json;
}

constexpr std::size_t PanelWidth = 41;
constexpr auto TopEdge = kit::TopEdge<PanelWidth>();
constexpr auto BottomEdge = kit::BottomEdge<PanelWidth>();

// The page after "9": a panel in the title's yellow on blue, telling how to begin again.
constexpr std::array<kit::ScreenLine, 8> EndPage{{
    {9, 20, kit::View(TopEdge)},
    {10, 20, "\xBA                                       \xBA"},
    {11, 20, "\xBA         KAVOR is afgesloten.          \xBA"},
    {12, 20, "\xBA                                       \xBA"},
    {13, 20, "\xBA Druk op Enter om opnieuw te beginnen, \xBA"},
    {14, 20, "\xBA      of laad de pagina opnieuw.       \xBA"},
    {15, 20, "\xBA                                       \xBA"},
    {16, 20, kit::View(BottomEdge)},
}};
static_assert(std::ranges::all_of(EndPage,
                                  [](const kit::ScreenLine& line) {
                                    return line.text.size() == PanelWidth;
                                  }),
              "every panel row spans columns 20-60");

void DrawEndPage(Screen& screen) {
  screen.setColor(7, 0);
  screen.clear();
  screen.setColor(14, 1);
  kit::DrawLines(screen, EndPage);
}

}  // namespace

void WebToneQueue::push(const Tone& tone, double now) {
  const double start = std::max(now, end_);
  silent_.push(tone, now);
  end_ = start + tone.seconds();
  kavor_tone(tone.frequency, start, tone.seconds(), now);
}

int WebToneQueue::pending(double now) {
  return silent_.pending(now);
}

double WebToneQueue::nextChange(double now) {
  return silent_.nextChange(now);
}

int WebToneQueue::takeBells(double now) {
  // Asks the page only when a bell is due: this runs at every poll of the keyboard.
  const int due = silent_.takeBells(now);
  return due > 0 && kavor_audible() ? 0 : due;
}

void WebMachine::start() {
  if (started_) return;
  started_ = true;
  kavor_start(lookDescription().c_str());
}

double WebMachine::now() {
  // While the page is hidden the clock stands still, as the terminal's does while the
  // program is stopped. The page times those stretches: the program sleeps through them.
  const double hidden = kavor_hidden_seconds();
  clock_.leaveOut(hidden - hiddenSeconds_);
  hiddenSeconds_ = hidden;
  return clock_.now();
}

void WebMachine::readInput(std::deque<std::string>& keys) {
  // Key values are short names ("ArrowRight") or one character; longer ones are no key.
  std::array<char, 32> name{};
  for (int held; (held = kavor_next_key(name.data(), static_cast<int>(name.size()))) >= 0;) {
    std::string key = browserKey(name.data(), held);
    if (key.empty()) continue;
    reader_.keyTaken(name.data(), held);
    keys.push_back(std::move(key));
  }
}

void WebMachine::waitForInput(double deadline) {
  // A wait for a key alone (WaitForKey) stays infinite: the page then sets no timer. The
  // page rounds the rest up to whole milliseconds.
  if (note_) {
    if (std::string note = note_(); note != noted_) {
      noted_ = std::move(note);
      kavor_note(noted_.c_str());
    }
  }
  const double milliseconds = (deadline - now()) * 1000;
  if (milliseconds > 0) kavor_wait(milliseconds);
}

void WebMachine::present(const Screen& screen) {
  if (presented_ && screen.version() == shownVersion_ && screen.cursorRow() == shownRow_ &&
      screen.cursorColumn() == shownColumn_ && screen.cursorVisible() == shownCursor_) {
    return;
  }
  // The runs of cells that differ from the frame last shown, as [first, end) indices: the
  // page draws only those (all of them for the first frame).
  std::vector<int> changes;
  for (int i = 0; i < Rows * Columns; ++i) {
    const Cell& cell = screen.at(i / Columns + 1, i % Columns + 1);
    if (presented_ && cell == shown_[i]) continue;
    shown_[i] = cell;
    if (!changes.empty() && changes.back() == i) {
      changes.back() = i + 1;
    } else {
      changes.push_back(i);
      changes.push_back(i + 1);
    }
  }
  presented_ = true;
  shownVersion_ = screen.version();
  shownRow_ = screen.cursorRow();
  shownColumn_ = screen.cursorColumn();
  shownCursor_ = screen.cursorVisible();
  kavor_present(&screen.at(1, 1), changes.data(), static_cast<int>(changes.size()), shownRow_,
                shownColumn_, shownCursor_ ? 1 : 0);
  const std::string reading = reader_.read(screen);
  if (!reading.empty()) kavor_reading(reading.c_str());
}

void WebMachine::ringBell() {
  kavor_bell();
}

void WebMachine::finish() {
  if (finished_ || !started_) return;
  finished_ = true;
  Screen endPage;
  DrawEndPage(endPage);
  presented_ = false;
  present(endPage);
  kavor_end();
}

void WebMachine::fail(std::string_view message) {
  kavor_fail(std::string(message).c_str());
}

}  // namespace console

/*
 * Builds the Dutch progress report of one word list in one direction as a single string; printing
 * is left to the caller. ProgressReport first looks up the record of each pair, then appends the
 * sections in reading order: day's work and forecast, totals, the last days with a bar chart, and
 * the pairs missed most. The text helpers exist to keep the columns straight: Decode reads one
 * character, Pieces turns a text into printable pieces with their widths, and Shortened and
 * DisplayColumns add those widths up. Nothing is stored between calls.
 */
#include "shell/progress_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "learning/progress_format.h"
#include "learning/schedule.h"

namespace shell {
namespace {

using learning::Day;
using learning::Progress;
using vocabulary::Direction;
using vocabulary::WordPair;

constexpr int ForecastDays = 7;
constexpr int RecentDays = 14;
constexpr int ChartCells = 30;  // for the day with the most answers
constexpr std::size_t MostMissed = 10;
constexpr std::size_t SideColumns = 22;
// Printed as the goal beside the measured percentage; changing it here does not change how the
// schedule plans the pairs.
constexpr int AimedRetention = 90;

// Monday first; day 0 (1970-01-01) was a Thursday.
constexpr std::array<std::string_view, 7> WeekDays{"ma", "di", "wo", "do", "vr", "za", "zo"};
std::string_view WeekDay(Day day) {
  // The second modulo keeps the index at 0 to 6 for days before 1970 too, as % gives a negative
  // remainder there. Day 0 gives 3, "do"; day -4 gives -1, then 6, "zo".
  return WeekDays[static_cast<std::size_t>(((day + 3) % 7 + 7) % 7)];
}

struct Decoded {
  char32_t code;
  std::size_t length;  // 0: a byte that starts no UTF-8 character
};

// Reads the character that starts at `at`, which must lie inside `text`. On failure the length is
// 0 and the code is the byte itself, so that Pieces can show that byte as an escape and go on with
// the next.
Decoded Decode(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x80) return {byte, 1};
  const std::size_t length = byte >= 0xF0 && byte < 0xF5   ? 4
                             : byte >= 0xE0                ? 3
                             : byte >= 0xC2 && byte < 0xE0 ? 2
                                                           : 0;
  if (length == 0 || at + length > text.size()) return {byte, 0};
  // The mask keeps the payload bits of the first byte: 0x1F for two bytes, 0x0F for three, 0x07
  // for four. Each later byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
  char32_t code = byte & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return {byte, 0};
    code = (code << 6) | (next & 0x3F);
  }
  // The least code that needs each length, indexed by that length. A longer spelling than needed
  // is refused: E0 80 80 gives code 0, below 0x800. Surrogates and codes past 0x10FFFF are refused
  // as well.
  constexpr std::array<char32_t, 5> Least{0, 0, 0x80, 0x800, 0x10000};
  if (code < Least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return {byte, 0};
  }
  return {code, length};
}

bool IsControl(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code < 0xA0);
}

// The East Asian wide and full-width blocks, and the combining marks and zero-width signs.
int Columns(char32_t code) {
  struct Range {
    char32_t first, last;
  };
  constexpr std::array<Range, 8> None{{{0x0300, 0x036F},
                                       {0x0483, 0x0489},
                                       {0x0591, 0x05BD},
                                       {0x1AB0, 0x1AFF},
                                       {0x1DC0, 0x1DFF},
                                       {0x200B, 0x200F},
                                       {0x20D0, 0x20FF},
                                       {0xFE20, 0xFE2F}}};
  constexpr std::array<Range, 12> Two{{{0x1100, 0x115F},
                                       {0x2E80, 0x303E},
                                       {0x3041, 0x33FF},
                                       {0x3400, 0x4DBF},
                                       {0x4E00, 0x9FFF},
                                       {0xA000, 0xA4CF},
                                       {0xAC00, 0xD7A3},
                                       {0xF900, 0xFAFF},
                                       {0xFE30, 0xFE4F},
                                       {0xFF00, 0xFF60},
                                       {0xFFE0, 0xFFE6},
                                       {0x1F300, 0x3FFFD}}};
  // Both ends of a range belong to it. A code in neither table counts as one column.
  auto in = [code](const auto& ranges) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [code](const Range& r) { return code >= r.first && code <= r.last; });
  };
  if (in(None)) return 0;
  return in(Two) ? 2 : 1;
}

// `text` with every control character and stray byte as a visible escape, each piece with
// its columns.
struct Piece {
  std::string text;
  std::size_t columns;
};
// Joining the pieces gives a printable form of the whole text. An escape counts one column for
// each of its characters: a tab becomes \x09, four columns, and ESC becomes \e, two.
std::vector<Piece> Pieces(std::string_view text) {
  std::vector<Piece> pieces;
  for (std::size_t at = 0; at < text.size();) {
    const Decoded d = Decode(text, at);
    if (d.length == 0 || IsControl(d.code)) {
      char escape[8];
      if (d.code == 0x1B) {
        std::snprintf(escape, sizeof escape, "\\e");
      } else {
        std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(d.code & 0xFF));
      }
      // A C1 control is two bytes of UTF-8; its escape names the character.
      pieces.push_back({escape, std::string_view(escape).size()});
      // A stray byte has length 0, so at least one byte is skipped; without that the loop would
      // never end.
      at += std::max<std::size_t>(d.length, 1);
      continue;
    }
    pieces.push_back(
        {std::string(text.substr(at, d.length)), static_cast<std::size_t>(Columns(d.code))});
    at += d.length;
  }
  return pieces;
}

// Pads by screen columns, not bytes, so accented and wide letters still line up. Text that is
// already wide enough comes back whole, which also keeps width - columns from wrapping around
// below zero.
std::string Padded(std::string text, std::size_t width, bool right) {
  const std::size_t columns = DisplayColumns(text);
  if (columns >= width) return text;
  const std::string pad(width - columns, ' ');
  return right ? pad + text : text + pad;
}

std::string Number(long long value, std::size_t width) {
  return Padded(std::to_string(value), width, true);
}

// Rounds halves up: 1 of 8 is 12.5 and gives 13. A whole of 0 gives 0 instead of a division by
// zero.
int Percentage(long long part, long long whole) {
  return whole == 0 ? 0 : static_cast<int>(std::floor(100.0 * part / whole + 0.5));
}

}  // namespace

std::size_t DisplayColumns(std::string_view text) {
  std::size_t columns = 0;
  for (const Piece& piece : Pieces(text)) columns += piece.columns;
  return columns;
}

// Cuts on whole pieces, so neither a character nor an escape is split. With 22 columns, a text of
// 25 keeps 21 and the one-column ellipsis, or 19 and three dots without UTF-8. `utf8` chooses the
// ellipsis and does not convert the text.
std::string Shortened(std::string_view text, std::size_t columns, bool utf8) {
  const std::vector<Piece> pieces = Pieces(text);
  std::size_t total = 0;
  for (const Piece& piece : pieces) total += piece.columns;
  const std::string_view ellipsis = utf8 ? "\u2026" : "...";
  const std::size_t ellipsisColumns = utf8 ? 1 : 3;
  // A text that fits gets all the columns; otherwise room for the ellipsis is set aside. The min
  // stops the unsigned subtraction at 0 where there are fewer columns than the ellipsis takes.
  const std::size_t room =
      total <= columns ? columns : columns - std::min(columns, ellipsisColumns);
  std::string shown;
  std::size_t used = 0;
  for (const Piece& piece : pieces) {
    // A wide character that does not fit ends the text one column early. A combining mark takes no
    // column, so it still follows its letter when the room is used up.
    if (used + piece.columns > room) break;
    shown += piece.text;
    used += piece.columns;
  }
  if (total > columns)
    shown += ellipsis.substr(0, columns >= ellipsisColumns ? ellipsis.size() : 0);
  return shown;
}

std::string ProgressReport(const Progress& progress, const std::vector<WordPair>& pairs,
                           Direction direction, const std::string& list, Day today, bool utf8,
                           int newPerDay) {
  const std::string side =
      direction == Direction::forward ? "de eerste kant getoond" : "de tweede kant getoond";
  const std::string opening = "KAVOR: voortgang met ";
  // The 2 is for the comma and space before `side`. The sizes are unsigned, so ReportColumns must
  // stay larger than the fixed words around the name.
  const std::string listShown =
      list == "built-in" ? std::string("de ingebouwde woorden")
                         : Shortened(list, ReportColumns - opening.size() - side.size() - 2, utf8);
  std::string out = opening + listShown + ", " + side + "\n\n";

  // The day's work and the week ahead.
  learning::ListProgress records;
  records.reserve(pairs.size());
  for (const WordPair& pair : pairs) records.push_back(progress.find(direction, pair));
  const learning::DayWork work = learning::CountDayWork(records, today, newPerDay);
  out += "Vandaag: " + std::to_string(work.due) + " te herhalen, " + std::to_string(work.newLeft) +
         " nieuw; morgen " + std::to_string(work.dueTomorrow) + " te herhalen\n";
  const std::vector<int> forecast = learning::DueForecast(records, today, ForecastDays);
  out += "De komende " + std::to_string(ForecastDays) + " dagen te herhalen:\n ";
  // The first entry is tomorrow, not today, hence the today + 1 for the weekday.
  for (std::size_t i = 0; i < forecast.size(); ++i) {
    out += std::string(i ? ", " : " ") + std::string(WeekDay(today + 1 + static_cast<Day>(i))) +
           " " + std::to_string(forecast[i]);
  }
  out += "\n\n";

  // Every answer to the list's pairs, and the games of the list.
  long long right = 0, wrong = 0, timeOuts = 0;
  for (const learning::PairProgress* record : records) {
    if (!record) continue;
    right += record->right;
    wrong += record->wrong;
    timeOuts += record->timeOuts;
  }
  std::vector<const learning::GameRecord*> games;
  // Games are matched on the form of the name that StoredListName gives, not on `list` as it was
  // passed in. Games without words, or in the other direction, are left out.
  const std::string stored = learning::StoredListName(list);
  for (const auto& [number, game] : progress.games) {
    if (game.words > 0 && game.direction == direction && game.list == stored) {
      games.push_back(&game);
    }
  }
  out += "Gespeelde spellen: " + std::to_string(games.size()) + "\n";
  out += "Antwoorden: " + std::to_string(right) + " goed, " + std::to_string(wrong) + " fout, " +
         std::to_string(timeOuts) + " tijd om\n";
  // How much is really remembered: the answers to pairs that were due, each pair's first of
  // its day, as the schedule aims them at 90 %. Relearning and practice ahead do not count.
  long long dueAnswers = 0, dueRight = 0;
  for (const learning::GameRecord* game : games) {
    dueAnswers += game->dueAnswers;
    dueRight += game->dueRight;
  }
  // Without any due answers the percentage is unknown; Percentage would give 0, which would read
  // as everything forgotten.
  out += "Onthouden: " +
         (dueAnswers == 0 ? std::string("nog niet bekend")
                          : std::to_string(Percentage(dueRight, dueAnswers)) + " % van " +
                                std::to_string(dueAnswers) + " te herhalen paren goed") +
         " (doel: " + std::to_string(AimedRetention) + " %)\n\n";

  // The last 14 days, today last.
  struct DayTotals {
    long long words = 0, right = 0, milliseconds = 0;
  };
  std::array<DayTotals, RecentDays> days{};
  for (const learning::GameRecord* game : games) {
    // Today lands in slot 13 and the day 13 days back in slot 0. Older games, and games dated
    // after today, are skipped, which also keeps the index inside the array.
    const Day back = today - game->date;
    if (back < 0 || back >= RecentDays) continue;
    DayTotals& totals = days[static_cast<std::size_t>(RecentDays - 1 - back)];
    totals.words += game->words;
    totals.right += game->right;
    totals.milliseconds += game->milliseconds;
  }
  long long most = 0;
  for (const DayTotals& totals : days) most = std::max(most, totals.words);
  out += "De laatste " + std::to_string(RecentDays) + " dagen:\n";
  // The 15 columns hold two spaces, the weekday, a space and ten for the date. The rows below must
  // keep these widths: the 5 and " %" together fill the 7 of "goed".
  out += Padded("  dag", 15, false) + Padded("antw.", 7, true) + Padded("goed", 7, true) +
         Padded("min.", 7, true) + "\n";
  for (std::size_t i = 0; i < days.size(); ++i) {
    const Day day = today - (RecentDays - 1) + static_cast<Day>(i);
    const DayTotals& totals = days[i];
    out +=
        "  " + std::string(WeekDay(day)) + " " + learning::DateText(day) + Number(totals.words, 7);
    // This also guards the division by `most` below, which is 0 when no day has any words.
    if (totals.words == 0) {
      out += "      -      -\n";
      continue;
    }
    // Scaled to the busiest day, which gets 30 cells: with 40 words as the most, a day of 10 gets
    // 7.5, rounded to 8. The minimum of 1 keeps a very quiet day visible.
    const auto cells = static_cast<long long>(
        std::max(1.0, std::floor(static_cast<double>(ChartCells * totals.words) / most + 0.5)));
    std::string bar;
    for (long long cell = 0; cell < cells; ++cell) bar += utf8 ? "\u2588" : "#";
    out += Number(Percentage(totals.right, totals.words), 5) + " %" +
           Number(std::llround(static_cast<double>(totals.milliseconds) / 60000.0), 7) + "  " +
           bar + "\n";
  }

  // The pairs missed most, most first; among equals in the list's order.
  struct Missed {
    const WordPair* pair;
    const learning::PairProgress* record;
  };
  std::vector<Missed> missed;
  // A time-out counts as a miss just like a wrong answer. Pairs without a miss stay out, so the
  // table can be shorter than ten.
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const learning::PairProgress* record = records[i];
    if (record && record->wrong + record->timeOuts > 0) missed.push_back({&pairs[i], record});
  }
  auto misses = [](const Missed& m) { return m.record->wrong + m.record->timeOuts; };
  std::stable_sort(missed.begin(), missed.end(),
                   [&](const Missed& a, const Missed& b) { return misses(a) > misses(b); });
  // Cut after the sort, or the first ten of the list would be kept instead of the ten missed most.
  if (missed.size() > MostMissed) missed.resize(MostMissed);
  out += "\nVaakst gemist:\n";
  if (missed.empty()) out += "  nog geen\n";
  for (const Missed& m : missed) {
    const int asked = misses(m) + m.record->right;
    // Shortened limits each side to 22 columns and Padded fills it up to 22, so the answers start
    // in the same column on each row.
    out += "  " +
           Padded(Shortened(vocabulary::Utf8Of(m.pair->shown), SideColumns, utf8), SideColumns,
                  false) +
           " " +
           Padded(Shortened(vocabulary::Utf8Of(m.pair->answer), SideColumns, utf8), SideColumns,
                  false) +
           " " + std::to_string(misses(m)) + " van de " + std::to_string(asked) + " keer gemist\n";
  }
  return out;
}

}  // namespace shell

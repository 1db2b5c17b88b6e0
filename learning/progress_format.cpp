#include "learning/progress_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include "console/cp437.h"
#include "console/utf8.h"
#include "game/game_layout.h"
#include "learning/box_ladder.h"
#include "learning/schedule.h"

namespace learning {
namespace {

constexpr std::string_view Version1Line = "KAVOR progress 1";
// Each side of a pair is at most as long as a list may make it: what the game screen
// shows centred.
constexpr std::size_t LongestSide = game::layout::LongestCentredWord();

std::string_view DirectionName(Direction direction) {
  return direction == Direction::forward ? "forward" : "reverse";
}

std::string_view JudgementName(Judgement judgement) {
  switch (judgement) {
    case Judgement::right:
      return "right";
    case Judgement::wrong:
      return "wrong";
    case Judgement::timeOut:
      return "timeout";
  }
  return "";
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back (the
// algorithms of H. Hinnant's "chrono-compatible low-level date algorithms").
constexpr Day DaysFromCivil(int year, unsigned month, unsigned day) {
  year -= month <= 2;
  const int era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<int>(dayOfEra) - 719468;
}

struct Civil {
  int year;
  unsigned month, day;
};

constexpr Civil CivilFromDays(Day days) {
  days += 719468;
  const int era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned shifted = (5 * dayOfYear + 2) / 153;
  const unsigned day = dayOfYear - (153 * shifted + 2) / 5 + 1;
  const unsigned month = shifted < 10 ? shifted + 3 : shifted - 9;
  return {static_cast<int>(yearOfEra) + era * 400 + (month <= 2), month, day};
}
static_assert(DaysFromCivil(2025, 12, 29) == 20451 && CivilFromDays(20451).day == 29);

constexpr unsigned DaysInMonth(int year, unsigned month) {
  constexpr std::array<unsigned char, 13> days{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == 2 && leap ? 29 : days[month];
}

void AppendNumber(std::string& text, std::int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text.append(digits, end);
}

// The model's state is kept to 8 decimals (see schedule.h): written as exactly that,
// without trailing zeros, and the same in every locale.
constexpr int RealDecimals = 8;

void AppendReal(std::string& text, double value) {
  if (value < 0) text += '-';
  const auto scaled = static_cast<std::uint64_t>(std::llround(std::fabs(value) * 1e8));
  AppendNumber(text, static_cast<std::int64_t>(scaled / 100000000));
  std::uint64_t fraction = scaled % 100000000;
  if (fraction == 0) return;
  char digits[RealDecimals];
  int length = RealDecimals;
  for (int i = RealDecimals - 1; i >= 0; --i, fraction /= 10) {
    digits[i] = static_cast<char>('0' + fraction % 10);
  }
  while (digits[length - 1] == '0') --length;
  text += '.';
  text.append(digits, static_cast<std::size_t>(length));
}

void AppendDate(std::string& text, Day day) {
  const Civil c = CivilFromDays(day);
  char date[10];
  auto put = [&](int at, unsigned value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10)
      date[at + i] = static_cast<char>('0' + value % 10);
  };
  if (c.year < 0 || c.year > 9999) {
    text += DateText(day);
    return;
  }
  put(0, static_cast<unsigned>(c.year), 4);
  date[4] = '-';
  put(5, c.month, 2);
  date[7] = '-';
  put(8, c.day, 2);
  text.append(date, sizeof date);
}

void AppendSideText(std::string& text, std::string_view cp437) {
  for (char c : cp437) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      text += c;
    } else {
      text += console::glyphOf(byte);
    }
  }
}

// The fields of one line, split at its tabs; no more than a record has.
struct Fields {
  static constexpr std::size_t Most = 12;
  std::array<std::string_view, Most> field{};
  std::size_t count = 0;

  explicit Fields(std::string_view line) {
    const char* at = line.data();
    const char* const end = at + line.size();
    for (;;) {
      const auto* tab =
          static_cast<const char*>(std::memchr(at, '\t', static_cast<std::size_t>(end - at)));
      const char* const stop = tab ? tab : end;
      if (count == Most) {
        count = Most + 1;  // too many: no record has them
        return;
      }
      field[count++] = std::string_view(at, static_cast<std::size_t>(stop - at));
      if (!tab) return;
      at = tab + 1;
    }
  }
  std::string_view operator[](std::size_t i) const { return field[i]; }
};

bool Count(std::string_view text, std::int64_t& value) {
  // At most 16 digits: MaxCount has 16, so nothing read here can overflow.
  if (text.empty() || text.size() > 16) return false;
  std::int64_t result = 0;
  for (char c : text) {
    const auto digit = static_cast<unsigned>(c - '0');
    if (digit > 9) return false;
    result = result * 10 + digit;
  }
  if (result > MaxCount) return false;
  value = result;
  return true;
}

bool Date(std::string_view text, Day& day) {
  if (text.size() != 10) return false;
  // "YYYY-MM-" as eight bytes at once: less '0' where digits stand and '-' where the
  // dashes do, each byte must be 0 to 9 and the dashes' 0.
  std::uint64_t head;
  std::memcpy(&head, text.data(), 8);
  constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
  constexpr std::uint64_t expected = 0x2D30302D30303030;  // '-','0','0','-','0','0','0','0'
  constexpr std::uint64_t dashes = 0xFF0000FF00000000;
  const std::uint64_t t = head - expected;
  // The lowest byte below its '0' or '-' leaves 0xD0 or more (and so the bytes above it
  // never count); one above '9' leaves more than 9: either sets the byte's high bit here.
  if ((((t + ones * (127 - 9)) | t) & highs) != 0 || (t & dashes) != 0) return false;
  const auto* d = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned d0 = d[8] - 48u, d1 = d[9] - 48u;
  if ((d0 > 9) | (d1 > 9)) return false;
  auto byte = [&](int i) { return static_cast<unsigned>((t >> (8 * i)) & 0xFF); };
  const unsigned year = byte(0) * 1000 + byte(1) * 100 + byte(2) * 10 + byte(3),
                 month = byte(5) * 10 + byte(6), dayOfMonth = d0 * 10 + d1;
  constexpr std::array<unsigned char, 13> monthDays{0,  31, 29, 31, 30, 31, 30,
                                                    31, 31, 30, 31, 30, 31};
  if (month - 1 > 11 || dayOfMonth - 1 >= monthDays[month]) return false;
  if (month == 2 && dayOfMonth == 29 && DaysInMonth(static_cast<int>(year), 2) != 29) {
    return false;
  }
  // Days since 1970 by whole years from March, as DaysFromCivil, in unsigned arithmetic
  // (the year 0000 counted from 400 years on, taken off again).
  const unsigned y = year + 400 - (month <= 2);
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + dayOfMonth - 1;
  const unsigned days = y * 365 + y / 4 - y / 100 + y / 400 + dayOfYear;
  day = static_cast<Day>(days) - 146097 - 719468;
  return true;
}

bool DirectionOf(std::string_view text, Direction& value) {
  if (text == "forward") return value = Direction::forward, true;
  if (text == "reverse") return value = Direction::reverse, true;
  return false;
}

bool JudgementOf(std::string_view text, Judgement& value) {
  if (text == "right") return value = Judgement::right, true;
  if (text == "wrong") return value = Judgement::wrong, true;
  if (text == "timeout") return value = Judgement::timeOut, true;
  return false;
}

// The code page's byte of each code point below U+0800 (two bytes of UTF-8 at most), 0
// where it has none: the letters of German and Dutch without a search.
struct TwoByteTable {
  std::array<std::uint8_t, 0x800> byte{};
  TwoByteTable() {
    for (unsigned b = 0x20; b < 0x100; ++b) {
      const char32_t c = console::codePointOf(static_cast<std::uint8_t>(b));
      if (c >= 0x80 && c < 0x800) byte[c] = static_cast<std::uint8_t>(b);
    }
  }
};

// Appends a side, UTF-8 in the text from `at` up to a tab or `end`, to `key` in the code
// page; gives where it stopped, or null where it is empty, longer than a list allows, or
// has a character the game cannot show.
const char* AppendSide(const char* at, const char* end, std::string& key,
                       const TwoByteTable& table) {
  const char* const start = at;
  std::size_t characters = 0;
  while (at != end && *at != '\t') {
    // Printable ASCII is the same byte in the code page: taken a run at a time.
    const char* run = at;
    while (end - run >= 8) {
      // Eight bytes at once: none below 0x20, none above 0x7e.
      std::uint64_t v;
      std::memcpy(&v, run, 8);
      constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
      const std::uint64_t below = (v - ones * 0x20) & ~v & highs;
      const std::uint64_t above = ((v + ones * (127 - 0x7e)) | v) & highs;
      if (below | above) break;
      run += 8;
    }
    while (run != end && static_cast<unsigned char>(*run - 0x20) < 0x5f) ++run;
    if (run != at) {
      characters += static_cast<std::size_t>(run - at);
      if (characters > LongestSide) return nullptr;
      key.append(at, static_cast<std::size_t>(run - at));
      at = run;
      continue;
    }
    const auto lead = static_cast<unsigned char>(*at);
    if (lead >= 0xC2 && lead <= 0xDF && end - at >= 2 &&
        (static_cast<unsigned char>(at[1]) & 0xC0) == 0x80) {
      const std::uint8_t byte = table.byte[((lead & 0x1Fu) << 6) | (at[1] & 0x3Fu)];
      if (byte == 0 || ++characters > LongestSide) return nullptr;
      key += static_cast<char>(byte);
      at += 2;
      continue;
    }
    const console::Utf8Character c =
        console::readUtf8(std::string_view(at, static_cast<std::size_t>(end - at)));
    if (c.kind != console::Utf8Character::complete || c.codePoint < 0x20) return nullptr;
    const auto byte = console::byteOf(c.codePoint);
    if (!byte || ++characters > LongestSide) return nullptr;
    key += static_cast<char>(*byte);
    at += c.length;
  }
  return at == start ? nullptr : at;
}

bool AppendSide(std::string_view text, std::string& key, const TwoByteTable& table) {
  const char* const end = text.data() + text.size();
  return AppendSide(text.data(), end, key, table) == end;
}

// Reads a decimal number of at most 8 decimals and 15 digits from `at`, as AppendReal
// writes them; gives where it stopped, null where there is none. Its digits make a whole
// number below 2^53 over a power of ten, both exact in a double, so that one division
// rounds the number correctly, as a writer of the same decimal would have.
const char* Real(const char* at, const char* end, double& value) {
  static constexpr std::array<double, RealDecimals + 1> powers{1e0, 1e1, 1e2, 1e3, 1e4,
                                                               1e5, 1e6, 1e7, 1e8};
  const char* p = at;
  std::uint64_t whole = 0;
  int digits = 0, decimals = 0;
  for (unsigned d = 0; p != end && (d = static_cast<unsigned char>(*p) - 48u) <= 9; ++p) {
    whole = whole * 10 + d;
    ++digits;
  }
  if (digits > 0 && p != end && *p == '.') {
    for (unsigned d = 0; ++p != end && (d = static_cast<unsigned char>(*p) - 48u) <= 9;) {
      whole = whole * 10 + d;
      ++digits, ++decimals;
    }
    if (decimals == 0) return nullptr;
  }
  if (digits == 0 || digits > 15 || decimals > RealDecimals) return nullptr;
  value = static_cast<double>(whole) / powers[static_cast<std::size_t>(decimals)];
  return p;
}

// A version 2 record read field by field in one pass, each reader taking its field and
// the tab after it (the last field: the line's end).
class Cursor {
 public:
  explicit Cursor(std::string_view line) : at_(line.data()), end_(line.data() + line.size()) {}

  bool tab() { return at_ != end_ && *at_++ == '\t'; }
  bool atEnd() const { return at_ == end_; }
  bool word(std::string_view w) {
    if (static_cast<std::size_t>(end_ - at_) < w.size() || std::string_view(at_, w.size()) != w) {
      return false;
    }
    at_ += w.size();
    return true;
  }
  bool direction(Direction& d) {
    if (word("forward")) return d = Direction::forward, tab();
    if (word("reverse")) return d = Direction::reverse, tab();
    return false;
  }
  bool count(std::int64_t& value) {
    // At most 16 digits, as Count; more wrap round unsigned, and are refused.
    const char* const start = at_;
    std::uint64_t result = 0;
    for (unsigned digit = 0; at_ != end_ && (digit = static_cast<unsigned char>(*at_) - 48u) <= 9;
         ++at_) {
      result = result * 10 + digit;
    }
    if (at_ == start || at_ - start > 16 || result > static_cast<std::uint64_t>(MaxCount)) {
      return false;
    }
    value = static_cast<std::int64_t>(result);
    return tab();
  }
  // The last field's count: up to the line's end.
  bool lastCount(std::int64_t& value) {
    const char* const start = at_;
    at_ = end_;
    return Count(std::string_view(start, static_cast<std::size_t>(end_ - start)), value);
  }
  bool date(Day& day) {
    if (end_ - at_ < 10 || !Date(std::string_view(at_, 10), day)) return false;
    at_ += 10;
    return tab();
  }
  bool real(double least, double most, double& value) {
    double result = 0;
    const char* const stop = Real(at_, end_, result);
    if (!stop || !(result >= least && result <= most)) return false;  // NaN fails too
    at_ = stop;
    value = result;
    return tab();
  }
  bool side(std::string& key, const TwoByteTable& table) {
    const char* const stop = AppendSide(at_, end_, key, table);
    if (!stop) return false;
    at_ = stop;
    return true;
  }
  // The rest of the line, with no tab in it.
  bool rest(std::string& text) {
    if (at_ == end_ || std::memchr(at_, '\t', static_cast<std::size_t>(end_ - at_))) return false;
    text.assign(at_, static_cast<std::size_t>(end_ - at_));
    at_ = end_;
    return true;
  }

 private:
  const char* at_;
  const char* end_;
};

// A list's name as StoredListName leaves it: written back, its line is never too long.
bool ListName(std::string_view name) {
  return !name.empty() && name.size() <= MaxStoredListName;
}

// The reading of the lines after the first; each gives false when its line is damaged.
struct LineReader {
  Progress& progress;
  int version;
  bool recordsEnded = false;  // version 2: the line that counts the records was read
  std::int64_t records = 0;   // version 2: the records before it, damaged ones included
  std::string key;            // reused: no allocation a line where the text is short
  TwoByteTable table{};

  bool pair(const Fields& f) {
    Direction d{};
    PairProgress p;
    std::int64_t box = 0;
    if (f.count != 9 || !DirectionOf(f[1], d) || !Count(f[2], box) || box < 1 || box > Boxes ||
        !Count(f[3], p.right) || !Count(f[4], p.wrong) || !Count(f[5], p.timeOuts) ||
        !Date(f[6], p.lastAsked) || !side(f[7], f[8])) {
      return false;
    }
    p.firstAsked = p.lastAsked;  // the earliest day version 1 knew of
    StartFromBox(p, static_cast<int>(box));
    progress.pairs[DirectionIndex(d)][key] = p;
    return true;
  }

  bool pair(std::string_view line) {
    Cursor c(line);
    Direction d{};
    PairProgress p;
    key.clear();
    if (!c.word("pair") || !c.tab() || !c.direction(d) || !c.real(1, 10, p.difficulty) ||
        !c.real(0.001, static_cast<double>(LongestInterval), p.stability) ||
        !c.date(p.firstAsked) || !c.date(p.lastAsked) || !c.date(p.due) ||
        p.firstAsked > p.lastAsked || p.lastAsked > p.due || !c.count(p.right) ||
        !c.count(p.wrong) || !c.count(p.timeOuts) || !c.side(key, table) || !c.tab() ||
        !(key += '\t', c.side(key, table)) || !c.atEnd()) {
      return false;
    }
    return progress.pairs[DirectionIndex(d)].emplace(key, p).second;
  }

  bool game(std::string_view line) {
    Cursor c(line);
    GameRecord game;
    if (!c.word("game") || !c.tab() || !c.count(game.number) || !c.date(game.date) ||
        !c.direction(game.direction) || !c.count(game.words) || !c.count(game.right) ||
        !c.count(game.wrong) || !c.count(game.timeOuts) || !c.count(game.milliseconds) ||
        !c.count(game.dueAnswers) || !c.count(game.dueRight) || !c.rest(game.list) ||
        !ListName(game.list) || game.right + game.wrong != game.words ||
        game.timeOuts > game.wrong || game.dueAnswers > game.words ||
        game.dueRight > game.dueAnswers || game.dueRight > game.right) {
      return false;
    }
    // Written in order of their numbers: each goes at the end.
    const std::size_t before = progress.games.size();
    const std::int64_t number = game.number;
    progress.games.emplace_hint(progress.games.end(), number, std::move(game));
    return progress.games.size() > before;
  }

  bool side(std::string_view shown, std::string_view answer) {
    key.clear();
    if (!AppendSide(shown, key, table)) return false;
    key += '\t';
    return AppendSide(answer, key, table);
  }

  bool game(const Fields& f) {
    GameRecord game;
    const std::size_t fields = 8;
    if (f.count != fields || !Count(f[1], game.number) || !Date(f[2], game.date) ||
        !DirectionOf(f[3], game.direction) || !Count(f[4], game.words) ||
        !Count(f[5], game.right) || !Count(f[6], game.wrong) || !ListName(f[fields - 1]) ||
        game.right + game.wrong != game.words) {
      return false;
    }
    game.list = f[fields - 1];
    return progress.games.emplace(game.number, std::move(game)).second;
  }

  bool start(const Fields& f) {
    GameRecord game;
    if (f.count != 5 || !Count(f[1], game.number) || !Date(f[2], game.date) ||
        !DirectionOf(f[3], game.direction) || !ListName(f[4])) {
      return false;
    }
    game.list = f[4];
    progress.compactable = true;
    return progress.games.emplace(game.number, std::move(game)).second;
  }

  bool answer(const Fields& f) {
    std::int64_t game = 0, milliseconds = 0;
    Day day = 0;
    Judgement j{};
    const std::size_t shown = version == 1 ? 4 : 5;
    if (f.count != shown + 2 || !Count(f[1], game) || !progress.games.contains(game) ||
        !Date(f[2], day) || !JudgementOf(f[3], j) || (version >= 2 && !Count(f[4], milliseconds))) {
      return false;
    }
    WordPair texts;
    if (!side(f[shown], f[shown + 1])) return false;
    const std::size_t tab = key.find('\t');
    texts.shown.assign(key, 0, tab);
    texts.answer.assign(key, tab + 1);
    progress.compactable = true;
    progress.record(game, day, j, texts, milliseconds);
    return true;
  }

  bool read(std::string_view line) {
    if (version >= 2 && !recordsEnded) {
      // The records, then the line that counts them; the journal after it.
      if (line.starts_with("records\t")) {
        std::int64_t counted = 0;
        recordsEnded = true;
        Cursor c(line.substr(8));
        return c.lastCount(counted) && counted == records;
      }
      ++records;
      if (line.starts_with("pair\t")) return pair(line);
      if (line.starts_with("game\t")) return game(line);
      return false;
    }
    const Fields f(line);
    const std::string_view kind = f[0];
    if (version == 1) {
      if (kind == "pair") return pair(f);
      if (kind == "game") return game(f);
    }
    if (kind == "start") return start(f);
    if (kind == "answer") return answer(f);
    return false;
  }
};

}  // namespace

std::string DateText(Day day) {
  const Civil c = CivilFromDays(day);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", c.year, c.month, c.day);
  return text;
}

std::string StoredListName(std::string_view name) {
  std::string stored(name.substr(0, MaxStoredListName));
  if (name.size() > MaxStoredListName) {
    // Not in the middle of a character: back to the start of the one cut.
    std::size_t end = stored.size();
    while (end > 0 && (static_cast<unsigned char>(stored[end - 1]) & 0xC0) == 0x80) --end;
    if (end > 0 && static_cast<unsigned char>(stored[end - 1]) >= 0xC0) --end;
    stored.resize(end);
  }
  for (char& c : stored) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return stored;
}

ProgressReading ReadProgress(std::string_view text) {
  ProgressReading reading;
  Progress progress;
  LineReader reader{progress, 0, false, 0, {}};
  std::int64_t lineNumber = 0;
  auto damage = [&](std::int64_t line, std::string_view what) {
    if (reading.error.empty())
      reading.error = "line " + std::to_string(line) + ": " + std::string(what);
  };
  while (!text.empty()) {
    ++lineNumber;
    const auto* newline = static_cast<const char*>(std::memchr(text.data(), '\n', text.size()));
    if (!newline) {
      // Cut off by a power cut: the answer in flight, never written.
      progress.compactable = true;
      break;
    }
    const std::string_view line(text.data(), static_cast<std::size_t>(newline - text.data()));
    text.remove_prefix(line.size() + 1);
    if (lineNumber == 1) {
      if (line == ProgressVersionLine || line == Version1Line) {
        reading.version = reader.version = line == Version1Line ? 1 : 2;
        continue;
      }
      reading.otherVersion = line.starts_with("KAVOR progress ");
      reading.error = reading.otherVersion ? "line 1: a version this KAVOR does not know"
                                           : "line 1: not KAVOR's progress";
      return reading;
    }
    if (line.size() > MaxProgressLine) {
      damage(lineNumber, "longer than a record can be");
      continue;
    }
    if (line.empty() || line.front() == '#') continue;
    if (!reader.read(line)) damage(lineNumber, "damaged");
  }
  if (reading.version == 0) {
    reading.error = "line 1: not KAVOR's progress";
    return reading;
  }
  if (reading.version >= 2 && !reader.recordsEnded) {
    damage(lineNumber + 1, "the records stop before the line that counts them");
  }
  if (!reading.error.empty()) {
    reading.readable = std::move(progress);
    return reading;
  }
  reading.progress = std::move(progress);
  return reading;
}

std::string WriteProgress(const Progress& progress) {
  std::string text(ProgressVersionLine);
  text +=
      "\n# What kavor --learn keeps; see kavor(6). One record a line, its fields separated by "
      "tabs:\n"
      "# pair DIRECTION DIFFICULTY STABILITY FIRST-DAY LAST-DAY DUE-DAY RIGHT WRONG TIMEOUTS "
      "SHOWN ANSWER\n"
      "# game NUMBER DATE DIRECTION WORDS RIGHT WRONG TIMEOUTS MILLISECONDS DUE DUE-RIGHT "
      "LIST\n"
      "# records COUNT, then the journal: start NUMBER DATE DIRECTION LIST, and\n"
      "# answer NUMBER DATE right|wrong|timeout MILLISECONDS SHOWN ANSWER\n";
  std::int64_t records = 0;
  for (Direction direction : {Direction::forward, Direction::reverse}) {
    const auto& byKey = progress.pairs[DirectionIndex(direction)];
    std::vector<const std::pair<const std::string, PairProgress>*> sorted;
    sorted.reserve(byKey.size());
    for (const auto& entry : byKey) sorted.push_back(&entry);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
    text.reserve(text.size() + sorted.size() * 96);
    for (const auto* entry : sorted) {
      const PairProgress& p = entry->second;
      const std::size_t tab = entry->first.find('\t');
      text += "pair\t";
      text += DirectionName(direction);
      text += '\t';
      AppendReal(text, p.difficulty);
      text += '\t';
      AppendReal(text, p.stability);
      for (Day day : {p.firstAsked, p.lastAsked, p.due}) {
        text += '\t';
        AppendDate(text, day);
      }
      for (std::int64_t count : {p.right, p.wrong, p.timeOuts}) {
        text += '\t';
        AppendNumber(text, count);
      }
      text += '\t';
      AppendSideText(text, std::string_view(entry->first).substr(0, tab));
      text += '\t';
      AppendSideText(text, std::string_view(entry->first).substr(tab + 1));
      text += '\n';
      ++records;
    }
  }
  // A game with no answer yet stays too: it may be another KAVOR's, still being played,
  // whose answers follow and whose number no new game may take.
  for (const auto& [number, game] : progress.games) {
    text += "game\t";
    AppendNumber(text, number);
    text += '\t';
    AppendDate(text, game.date);
    text += '\t';
    text += DirectionName(game.direction);
    for (std::int64_t count : {game.words, game.right, game.wrong, game.timeOuts, game.milliseconds,
                               game.dueAnswers, game.dueRight}) {
      text += '\t';
      AppendNumber(text, count);
    }
    text += '\t';
    text += game.list;
    text += '\n';
    ++records;
  }
  // A text cut on a line's edge would otherwise read as whole.
  text += "records\t";
  AppendNumber(text, records);
  text += '\n';
  return text;
}

std::string GameStartLine(const GameRecord& game) {
  std::string line = "start\t";
  AppendNumber(line, game.number);
  line += '\t';
  AppendDate(line, game.date);
  line += '\t';
  line += DirectionName(game.direction);
  return line + '\t' + game.list + '\n';
}

std::string AnswerLine(std::int64_t game, Day day, Judgement judgement, const WordPair& pair,
                       std::int64_t milliseconds) {
  std::string line = "answer\t";
  AppendNumber(line, game);
  line += '\t';
  AppendDate(line, day);
  line += '\t';
  line += JudgementName(judgement);
  line += '\t';
  AppendNumber(line, std::clamp<std::int64_t>(milliseconds, 0, MaxCount));
  line += '\t';
  AppendSideText(line, pair.shown);
  line += '\t';
  AppendSideText(line, pair.answer);
  line += '\n';
  return line;
}

}  // namespace learning

#include "learning/progress_format.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <vector>

#include "console/cp437.h"
#include "console/utf8.h"
#include "learning/schedule.h"

namespace learning {
namespace {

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

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

// The reading of one line; false when it is damaged.
struct LineReader {
  Progress& progress;
  std::string error;

  bool number(std::string_view text, int& value) {
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    return status == std::errc() && end == text.data() + text.size() && value >= 0;
  }
  bool date(std::string_view text, Day& day) {
    int year = 0, month = 0, dayOfMonth = 0;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !number(text.substr(0, 4), year) ||
        !number(text.substr(5, 2), month) || !number(text.substr(8, 2), dayOfMonth)) {
      return false;
    }
    const std::chrono::year_month_day civil{std::chrono::year{year},
                                            std::chrono::month{static_cast<unsigned>(month)},
                                            std::chrono::day{static_cast<unsigned>(dayOfMonth)}};
    if (!civil.ok()) return false;
    day = std::chrono::sys_days{civil}.time_since_epoch().count();
    return DateText(day) == text;
  }
  bool direction(std::string_view text, Direction& value) {
    if (text == "forward") return value = Direction::forward, true;
    if (text == "reverse") return value = Direction::reverse, true;
    return false;
  }
  bool judgement(std::string_view text, Judgement& value) {
    for (Judgement j : {Judgement::right, Judgement::wrong, Judgement::timeOut}) {
      if (text == JudgementName(j)) return value = j, true;
    }
    return false;
  }
  bool side(std::string_view text, std::string& value) {
    value.clear();
    while (!text.empty()) {
      const console::Utf8Character c = console::readUtf8(text);
      if (c.kind != console::Utf8Character::complete) return false;
      const auto byte = c.codePoint < 0x20 ? std::nullopt : console::byteOf(c.codePoint);
      if (!byte) return false;
      value += static_cast<char>(*byte);
      text.remove_prefix(c.length);
    }
    return !value.empty();
  }

  bool read(std::string_view line) {
    const std::vector<std::string_view> f = Fields(line);
    if (f[0] == "pair" && f.size() == 9) {
      Direction d{};
      PairProgress pair;
      WordPair texts;
      if (!direction(f[1], d) || !number(f[2], pair.box) || pair.box < 1 || pair.box > Boxes ||
          !number(f[3], pair.right) || !number(f[4], pair.wrong) || !number(f[5], pair.timeOuts) ||
          !date(f[6], pair.lastAsked) || !side(f[7], texts.shown) || !side(f[8], texts.answer)) {
        return false;
      }
      progress.pairs[DirectionIndex(d)][PairKey(texts)] = pair;
      return true;
    }
    if (f[0] == "game" && f.size() == 8) {
      GameRecord game;
      if (!number(f[1], game.number) || !date(f[2], game.date) ||
          !direction(f[3], game.direction) || !number(f[4], game.words) ||
          !number(f[5], game.right) || !number(f[6], game.wrong) || f[7].empty() ||
          game.right + game.wrong != game.words) {
        return false;
      }
      game.list = f[7];
      return progress.games.emplace(game.number, game).second;
    }
    if (f[0] == "start" && f.size() == 5) {
      GameRecord game;
      if (!number(f[1], game.number) || !date(f[2], game.date) ||
          !direction(f[3], game.direction) || f[4].empty()) {
        return false;
      }
      game.list = f[4];
      progress.compactable = true;
      return progress.games.emplace(game.number, game).second;
    }
    if (f[0] == "answer" && f.size() == 6) {
      int game = 0;
      Day day = 0;
      Judgement j{};
      WordPair texts;
      if (!number(f[1], game) || !progress.games.contains(game) || !date(f[2], day) ||
          !judgement(f[3], j) || !side(f[4], texts.shown) || !side(f[5], texts.answer)) {
        return false;
      }
      progress.compactable = true;
      progress.record(game, day, j, texts);
      return true;
    }
    return false;
  }
};

}  // namespace

std::string DateText(Day day) {
  // Days since 1970-01-01, in the proleptic Gregorian calendar.
  const std::chrono::year_month_day c{std::chrono::sys_days{std::chrono::days{day}}};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(c.year()),
                static_cast<unsigned>(c.month()), static_cast<unsigned>(c.day()));
  return text;
}

std::string StoredListName(std::string_view name) {
  std::string stored(name);
  for (char& c : stored) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return stored;
}

ProgressReading ReadProgress(std::string_view text) {
  ProgressReading reading;
  Progress progress;
  LineReader reader{progress, {}};
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      // Cut off by a power cut: the answer in flight, never written.
      progress.compactable = true;
      break;
    }
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (lineNumber == 1) {
      if (line == ProgressVersionLine) continue;
      reading.otherVersion = line.starts_with("KAVOR progress ");
      reading.error = reading.otherVersion ? "line 1: a version this KAVOR does not know"
                                           : "line 1: not KAVOR's progress";
      return reading;
    }
    if (line.empty() || line.starts_with('#')) continue;
    // A damaged line is named and passed over, so that what is readable is kept.
    if (!reader.read(line) && reading.error.empty()) {
      reading.error = "line " + std::to_string(lineNumber) + ": damaged";
    }
  }
  if (!reading.error.empty()) {
    reading.readable = std::move(progress);
    return reading;
  }
  if (lineNumber == 0 || (lineNumber == 1 && progress.compactable)) {
    reading.error = "line 1: not KAVOR's progress";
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
      "# pair DIRECTION BOX RIGHT WRONG TIMEOUTS LAST-ASKED SHOWN ANSWER\n"
      "# game NUMBER DATE DIRECTION WORDS RIGHT WRONG LIST\n"
      "# start NUMBER DATE DIRECTION LIST, then answer NUMBER DATE right|wrong|timeout SHOWN "
      "ANSWER\n";
  for (Direction direction : {Direction::forward, Direction::reverse}) {
    const auto& byKey = progress.pairs[DirectionIndex(direction)];
    std::vector<const std::pair<const std::string, PairProgress>*> sorted;
    sorted.reserve(byKey.size());
    for (const auto& entry : byKey) sorted.push_back(&entry);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
    for (const auto* entry : sorted) {
      const PairProgress& p = entry->second;
      const std::size_t tab = entry->first.find('\t');
      text += "pair\t";
      text += DirectionName(direction);
      text += '\t' + std::to_string(p.box) + '\t' + std::to_string(p.right) + '\t' +
              std::to_string(p.wrong) + '\t' + std::to_string(p.timeOuts) + '\t' +
              DateText(p.lastAsked) + '\t';
      text += vocabulary::Utf8Of(std::string_view(entry->first).substr(0, tab));
      text += '\t';
      text += vocabulary::Utf8Of(std::string_view(entry->first).substr(tab + 1));
      text += '\n';
    }
  }
  // A game with no answer yet stays too: it may be another KAVOR's, still being played,
  // whose answers follow and whose number no new game may take.
  for (const auto& [number, game] : progress.games) {
    text += "game\t" + std::to_string(number) + '\t' + DateText(game.date) + '\t';
    text += DirectionName(game.direction);
    text += '\t' + std::to_string(game.words) + '\t' + std::to_string(game.right) + '\t' +
            std::to_string(game.wrong) + '\t' + game.list + '\n';
  }
  return text;
}

std::string GameStartLine(const GameRecord& game) {
  std::string line = "start\t" + std::to_string(game.number) + '\t' + DateText(game.date) + '\t';
  line += DirectionName(game.direction);
  return line + '\t' + game.list + '\n';
}

std::string AnswerLine(int game, Day day, Judgement judgement, const WordPair& pair) {
  std::string line = "answer\t" + std::to_string(game) + '\t' + DateText(day) + '\t';
  line += JudgementName(judgement);
  return line + '\t' + vocabulary::Utf8Of(pair.shown) + '\t' + vocabulary::Utf8Of(pair.answer) +
         '\n';
}

}  // namespace learning

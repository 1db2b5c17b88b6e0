#include "vocabulary/word_list.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_set>

#include "console/cp437.h"
#include "console/utf8.h"
#include "vocabulary/vocabulary.h"

namespace vocabulary {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// A line's characters; column n is characters[n - 1].
using Characters = std::vector<char32_t>;

struct Field {
  std::size_t begin, end;  // the side's characters, spaces around it dropped
  int column;              // where the field starts, for the errors about it
  bool quoted = false;     // "" inside stands for one quote
};

struct LineParse {
  std::vector<Field> fields;
  std::vector<std::size_t> separators;  // their indexes
  bool failed = false;
  WordListError error{};
};

bool IsSpace(char32_t c) {
  return c == U' ';
}

LineParse SplitFields(const Characters& line, char32_t separator, int lineNumber) {
  LineParse result;
  auto fail = [&](WordListError::Kind kind, std::size_t index) {
    result.failed = true;
    result.error = {kind, lineNumber, static_cast<int>(index) + 1};
  };
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && IsSpace(line[i])) ++i;
    Field field{i, i, static_cast<int>(i) + 1};
    if (i < line.size() && line[i] == U'"') {
      const std::size_t open = i++;
      field.begin = i;
      field.quoted = true;
      for (;;) {
        if (i >= line.size()) return fail(WordListError::unclosedQuote, open), result;
        if (line[i] == U'"') {
          if (i + 1 < line.size() && line[i + 1] == U'"') {
            i += 2;
            continue;
          }
          break;
        }
        ++i;
      }
      field.end = i++;
      while (i < line.size() && IsSpace(line[i])) ++i;
      if (i < line.size() && line[i] != separator) {
        return fail(WordListError::textAfterQuote, i), result;
      }
    } else {
      while (i < line.size() && line[i] != separator) ++i;
      field.end = i;
      while (field.end > field.begin && IsSpace(line[field.end - 1])) --field.end;
    }
    result.fields.push_back(field);
    if (i >= line.size()) break;
    result.separators.push_back(i++);
  }
  return result;
}

}  // namespace

WordListReading ReadWordList(std::string_view bytes, Direction direction,
                             const WordListLimits& limits) {
  WordListReading reading;
  if (bytes.starts_with(ByteOrderMark)) bytes.remove_prefix(ByteOrderMark.size());
  // The pairs kept so far, by their index: nothing is copied to look a pair up.
  // Room for a pair a line, up to a bound: a file of blank lines would otherwise reserve
  // gigabytes for nothing.
  const auto lines = std::min<std::size_t>(
      static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1, 1 << 17);
  reading.pairs.reserve(lines);
  const auto& pairs = reading.pairs;
  const auto hash = [&pairs](std::size_t i) {
    const std::hash<std::string_view> h;
    return h(pairs[i].shown) * 31 + h(pairs[i].answer);
  };
  const auto same = [&pairs](std::size_t a, std::size_t b) { return pairs[a] == pairs[b]; };
  std::unordered_set<std::size_t, decltype(hash), decltype(same)> seen(lines, hash, same);
  char32_t separator = 0;
  Characters line;
  int lineNumber = 0;
  while (!bytes.empty()) {
    ++lineNumber;
    const std::size_t end = bytes.find('\n');
    std::string_view text = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (text.ends_with('\r')) text.remove_suffix(1);
    if (text.starts_with('#')) continue;

    line.clear();
    bool broken = false;
    while (!text.empty()) {
      const console::Utf8Character character = console::readUtf8(text);
      if (character.kind != console::Utf8Character::complete) {
        reading.errors.push_back(
            {WordListError::invalidUtf8, lineNumber, static_cast<int>(line.size()) + 1});
        broken = true;
        break;
      }
      line.push_back(character.codePoint);
      text.remove_prefix(character.length);
    }
    if (broken) continue;
    std::size_t firstVisible = 0;
    while (firstVisible < line.size() &&
           (IsSpace(line[firstVisible]) || line[firstVisible] == U'\t'))
      ++firstVisible;
    if (firstVisible == line.size()) continue;

    if (separator == 0) {
      const auto has = [&](char32_t c) {
        for (char32_t x : line)
          if (x == c) return true;
        return false;
      };
      separator = has(U'\t') ? U'\t' : has(U';') ? U';' : U',';
    }
    LineParse parse = SplitFields(line, separator, lineNumber);
    if (!parse.failed && parse.fields.size() == 1) {
      parse.failed = true;
      parse.error = {WordListError::noSeparator, lineNumber, static_cast<int>(line.size()) + 1};
    } else if (!parse.failed && parse.fields.size() > 2) {
      parse.failed = true;
      parse.error = {WordListError::tooManyFields, lineNumber,
                     static_cast<int>(parse.separators[1]) + 1};
    }
    if (parse.failed) {
      reading.errors.push_back(parse.error);
      continue;
    }

    std::string sides[2];
    bool failed = false;
    for (int s = 0; s < 2 && !failed; ++s) {
      const Field& field = parse.fields[s];
      const bool answerSide = (s == 1) == (direction == Direction::forward);
      const std::size_t limit = answerSide ? limits.answer : limits.shown;
      auto fail = [&](WordListError error) {
        error.answerSide = answerSide;
        reading.errors.push_back(error);
        failed = true;
      };
      if (field.begin == field.end) {
        fail({WordListError::emptySide, lineNumber, field.column});
        break;
      }
      std::string& side = sides[s];
      for (std::size_t i = field.begin; i < field.end; ++i) {
        const char32_t c = line[i];
        if (field.quoted && c == U'"' && i + 1 < field.end && line[i + 1] == U'"') ++i;
        // Plain ASCII is itself in the code page; the rest is looked up.
        const auto byte = c >= 0x20 && c < 0x7F   ? std::optional<std::uint8_t>(c)
                          : c < 0x20 || c == 0x7F ? std::nullopt
                                                  : console::byteOf(c);
        if (!byte) {
          fail({WordListError::unshowable, lineNumber, static_cast<int>(i) + 1, c});
          break;
        }
        side += static_cast<char>(*byte);
      }
      // Inside quotes too: a space at either end would only misplace the template.
      if (!failed) {
        const std::size_t first = side.find_first_not_of(' ');
        side = first == std::string::npos
                   ? ""
                   : side.substr(first, side.find_last_not_of(' ') - first + 1);
        if (side.empty()) fail({WordListError::emptySide, lineNumber, field.column});
      }
      if (!failed && side.size() > limit) {
        WordListError error{WordListError::tooLong, lineNumber, field.column};
        error.limit = limit;
        fail(error);
      }
    }
    if (failed || !reading.errors.empty()) continue;
    WordPair pair = direction == Direction::forward
                        ? WordPair{std::move(sides[0]), std::move(sides[1])}
                        : WordPair{std::move(sides[1]), std::move(sides[0])};
    reading.pairs.push_back(std::move(pair));
    if (!seen.insert(reading.pairs.size() - 1).second) reading.pairs.pop_back();
  }
  if (reading.errors.empty() && reading.pairs.empty()) {
    reading.errors.push_back({WordListError::noPair, 0, 0});
  }
  if (!reading.errors.empty()) reading.pairs.clear();
  return reading;
}

namespace {

std::string CharacterName(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  std::string name = code;
  // Shown beside its code where it is visible; a control character is not.
  if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) {
    std::string utf8;
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (c >> 18));
      utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
    name += " (" + utf8 + ")";
  }
  return name;
}

}  // namespace

std::string DescribeError(const WordListError& error) {
  const std::string side = error.answerSide ? "the answer" : "the word shown";
  switch (error.kind) {
    case WordListError::unshowable:
      return "the character " + CharacterName(error.character) + " cannot be shown on the screen";
    case WordListError::invalidUtf8:
      return "not UTF-8 text";
    case WordListError::emptySide:
      return side + " is empty";
    case WordListError::noSeparator:
      return "one side only: the two sides are separated by a tab, ';' or ','";
    case WordListError::tooManyFields:
      return "more than two sides (a side that holds the separator needs quotes)";
    case WordListError::unclosedQuote:
      return "a quote that is not closed on its line";
    case WordListError::textAfterQuote:
      return "text after a closing quote";
    case WordListError::tooLong:
      return side + " is longer than the " + std::to_string(error.limit) +
             " characters its place on the screen holds";
    case WordListError::noPair:
      return "the list holds no pair";
  }
  return "";
}

std::string DescribeErrorInDutch(const WordListError& error) {
  const std::string side = error.answerSide ? "het antwoord" : "het getoonde woord";
  switch (error.kind) {
    case WordListError::unshowable:
      return "het teken " + CharacterName(error.character) +
             " kan niet op het scherm getoond worden";
    case WordListError::invalidUtf8:
      return "geen UTF-8-tekst";
    case WordListError::emptySide:
      return side + " is leeg";
    case WordListError::noSeparator:
      return "maar een kant: de twee kanten worden gescheiden door een tab, ';' of ','";
    case WordListError::tooManyFields:
      return "meer dan twee kanten (een kant met het scheidingsteken erin moet tussen "
             "aanhalingstekens)";
    case WordListError::unclosedQuote:
      return "een aanhalingsteken dat op zijn regel niet gesloten wordt";
    case WordListError::textAfterQuote:
      return "tekst na een sluitend aanhalingsteken";
    case WordListError::tooLong:
      return side + " is langer dan de " + std::to_string(error.limit) +
             " tekens die zijn plaats op het scherm heeft";
    case WordListError::noPair:
      return "de lijst bevat geen enkel paar";
  }
  return "";
}

std::string Utf8Of(std::string_view cp437) {
  std::string text;
  text.reserve(cp437.size() + 8);
  for (char c : cp437) text += console::glyphOf(static_cast<std::uint8_t>(c));
  return text;
}

std::string WriteWordList(const std::vector<WordPair>& pairs, Direction direction) {
  // A side that starts with a quote, or a first side that starts with "#", would read back
  // as something else: those are quoted.
  auto side = [](std::string_view text, bool first) {
    const std::string utf8 = Utf8Of(text);
    if (!text.starts_with('"') && !(first && text.starts_with('#'))) return utf8;
    std::string quoted = "\"";
    for (char c : utf8) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + '"';
  };
  std::string text;
  for (const WordPair& pair : pairs) {
    const bool forward = direction == Direction::forward;
    text += side(forward ? pair.shown : pair.answer, true);
    text += '\t';
    text += side(forward ? pair.answer : pair.shown, false);
    text += '\n';
  }
  return text;
}

}  // namespace vocabulary

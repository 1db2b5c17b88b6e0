// The learner's own word lists: read from the bytes of a file into pairs in the screen's
// code page, and written back in the same format. The terminal and the web edition share
// both.
//
// The format: UTF-8 text, one pair a line, the first side and then the second, separated
// by a tab or, as a spreadsheet exports CSV, by ";" or ",", with RFC 4180 quotes. The first
// line that holds a pair decides the separator: a tab if it has one, else ";" if it has
// one, else ",". Blank lines and lines starting with "#" are skipped; a byte-order mark and
// CRLF line ends are accepted. Spaces around a side are dropped.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vocabulary {

// One pair as the game asks it, in code page 437.
struct WordPair {
  std::string shown;
  std::string answer;
  bool operator==(const WordPair&) const = default;
};

// Which side of a list is shown: the first (German in the built-in list) or the second.
enum class Direction { forward, reverse };

// The longest text, in characters, that fits each place on the game screen.
struct WordListLimits {
  std::size_t shown;
  std::size_t answer;
};

// A list larger than this is refused before it is read.
inline constexpr std::size_t MaxWordListBytes = 32 * 1024 * 1024;
// How many of a list's errors the learner is shown; the rest are counted.
inline constexpr std::size_t MostErrorsShown = 20;

struct WordListError {
  enum Kind {
    unshowable,      // a character the screen cannot show: `character`
    invalidUtf8,     // bytes that are no UTF-8
    emptySide,       // `side` is empty
    noSeparator,     // a line with one field
    tooManyFields,   // a line with more than two
    unclosedQuote,   // a quoted field that does not end on its line
    textAfterQuote,  // something between a closing quote and the separator
    tooLong,         // `side` longer than `limit` characters
    noPair,          // the list holds no pair (line and column 0)
  } kind;
  int line;    // from 1
  int column;  // from 1, in characters
  char32_t character = 0;
  // The side as the game uses it: true for the answer.
  bool answerSide = false;
  std::size_t limit = 0;
};

struct WordListReading {
  // Empty when there are errors: nothing is half-loaded. Pairs that occur twice are kept
  // once.
  std::vector<WordPair> pairs;
  // In the order of the file.
  std::vector<WordListError> errors;
  // The languages of the shown side and of the answer, as BCP 47 tags ("de", "nl"), where
  // the file names them; empty where it does not.
  std::array<std::string, 2> languages;
};

// A pure function of its arguments. Sides are checked against the limits of the places
// where `direction` puts them.
WordListReading ReadWordList(std::string_view bytes, Direction direction,
                             const WordListLimits& limits);

// What went wrong, after "FILE:LINE:COLUMN: ": in English for standard error, in Dutch for
// the web page.
std::string DescribeError(const WordListError& error);
std::string DescribeErrorInDutch(const WordListError& error);

// The pairs in the format above: tab-separated, first side first, UTF-8, a line each.
// In the reverse direction the answer is the first side.
std::string WriteWordList(const std::vector<WordPair>& pairs, Direction direction);

// The built-in list as pairs of the direction: German shown going forward.
std::vector<WordPair> BuiltInPairs(Direction direction);

// The text as UTF-8 (code page 437 in).
std::string Utf8Of(std::string_view cp437);

}  // namespace vocabulary

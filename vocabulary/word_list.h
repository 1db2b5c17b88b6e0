// The learner's own word lists: read from the bytes of a file into pairs in the screen's
// code page, and written back in the same format. The terminal and the web edition share
// both: each asks ReadWordList with the bytes and a WordListRequest, nothing else.
//
// Two kinds of file. A text list: UTF-8, one pair a line, its columns separated by a tab
// or, as a spreadsheet exports CSV, by ";" or ",", with RFC 4180 quotes. The first line
// that holds a pair decides the separator: a tab if it has one, else ";" if it has one,
// else ",". A flash-card program's export says it in its header lines instead, and what
// else they say is honoured (flash_card_export.h): its HTML is read as text, and the
// columns of its own data are no sides. Blank lines and lines starting with "#" are
// skipped; a byte-order mark and CRLF line ends are accepted. Spaces around a side are
// dropped. And a KVTML 2.0 vocabulary file (kvtml_list.h). Either way the text is read as
// letters.h says.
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

// The longest text, in characters, that fits each place on the game screen. An answer's
// ß, ä, ö and ü count twice: its field has room for SS, AE, OE and UE.
struct WordListLimits {
  std::size_t shown;
  std::size_t answer;
};

// A list larger than this is refused before it is read.
inline constexpr std::size_t MaxWordListBytes = 32 * 1024 * 1024;
// How many of a list's errors are kept to show; the rest are counted.
inline constexpr std::size_t MostErrorsShown = 20;

enum class ListKind { text, kvtml };

// What to read of a list, besides its bytes.
struct WordListRequest {
  Direction direction = Direction::forward;
  WordListLimits limits{};
  // The columns (from 1) of the list's first and second side: of a text list its columns,
  // of a KVTML file its languages in the order it names them. 0 and 0: the first two (of
  // a flash-card export, the first two that are not its own data).
  std::array<int, 2> columns{0, 0};
  // Of a KVTML file, the lesson whose words are drilled (with its lessons inside it); ""
  // for all.
  std::string lesson;
  // The file's name, whose ending tells its kind; without one, the content does.
  std::string fileName;
};

struct WordListError {
  enum Kind {
    unshowable,      // a character the screen cannot show: `character`
    invalidUtf8,     // bytes that are no UTF-8
    emptySide,       // `side` is empty
    noSeparator,     // a line with one field
    noColumn,        // a line without the column `wanted`
    unclosedQuote,   // a quoted field that does not end on its line
    textAfterQuote,  // something between a closing quote and the separator
    tooLong,         // `side` longer than `limit` characters
    noPair,          // the list holds no pair (line and column 0)
    badHeader,       // a header line whose value makes no sense
    unknownColumn,   // the column or language `wanted` is not in the list
    // KVTML files:
    notXml,       // the XML parser's `detail`
    notKvtml,     // XML, but no KVTML 2.0 vocabulary
    oneLanguage,  // a file of fewer than two languages
    noLesson,     // no lesson is called `detail`
    entity,       // an entity declaration: none is expanded
    tooDeep,      // elements nested deeper than `limit`
    kvtmlUnread,  // this build reads no KVTML
  } kind;
  int line;    // from 1
  int column;  // from 1, in characters
  char32_t character = 0;
  // The side as the game uses it: true for the answer.
  bool answerSide = false;
  std::size_t limit = 0;
  int wanted = 0;
  std::string detail = {};
};

struct WordListReading {
  // Empty when there are errors: nothing is half-loaded. Pairs that occur twice are kept
  // once.
  std::vector<WordPair> pairs;
  // The first MostErrorsShown, in the order of the file...
  std::vector<WordListError> errors;
  // ... of this many in all.
  std::size_t errorCount = 0;
  // The languages of the shown side and of the answer, as BCP 47 tags ("de", "nl"), where
  // the file names them; empty where it does not.
  std::array<std::string, 2> languages;
};

// A pure function of its arguments. Sides are checked against the limits of the places
// where the request's direction puts them.
WordListReading ReadWordList(std::string_view bytes, const WordListRequest& request);
// The first two columns of a text list or a KVTML file told by its content.
WordListReading ReadWordList(std::string_view bytes, Direction direction,
                             const WordListLimits& limits);

// The kind of a list: ".kvtml" at the end of its name, or XML as its content.
ListKind KindOfList(std::string_view fileName, std::string_view bytes);

// "FILE:LINE:COLUMN: " (or "FILE: " for the whole list) of a message about `error`.
std::string ErrorPlace(std::string_view fileName, const WordListError& error);
// The line that ends a list of errors when not all of them are shown, as in "20 of the
// 310 errors are shown"; "" when all are.
std::string DescribeErrorCount(const WordListReading& reading);
std::string DescribeErrorCountInDutch(const WordListReading& reading);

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

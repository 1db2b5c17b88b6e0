/*
 * Turns the bytes of a learner's list into word pairs and writes pairs back as text. ReadWordList
 * asks KindOfList for the format and hands KVTML to ReadKvtmlList; other bytes go through
 * ReadTextList, where header lines settle the separator, the columns and whether cells are HTML
 * before the pair lines are read. There each line is checked as UTF-8, split into cells and turned
 * by LineSides into a pair, while errors gather in the reading until FinishReading closes it.
 * WriteWordList quotes its output to suit the same splitting rules, and the Describe functions
 * word the errors in two languages.
 */
#include "vocabulary/word_list.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "console/cp437.h"
#include "vocabulary/flash_card_export.h"
#include "vocabulary/kvtml_list.h"
#include "vocabulary/language_names.h"
#include "vocabulary/letters.h"
#include "vocabulary/list_reading.h"
#include "vocabulary/vocabulary.h"

namespace vocabulary {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// Has to run before anything looks at the start of the text: with the mark in place, a first line
// starting with "#" would not be seen as one, nor would "<?xml" in KindOfList.
std::string_view WithoutByteOrderMark(std::string_view bytes) {
  if (bytes.starts_with(ByteOrderMark)) bytes.remove_prefix(ByteOrderMark.size());
  return bytes;
}

// The lines of a text, without their CR LF or LF, numbered from 1.
class Lines {
 public:
  // Holds views only, so the text must outlive this object and every line taken from it. Before
  // the first next() there is no line: the text is empty and the number 0.
  explicit Lines(std::string_view text) : rest_(text) {}
  bool next() {
    // A line end that closes the text starts no further line: "a\n" is one line. Empty lines in
    // between are counted, so "a\n\nb" gives the numbers 1, 2 and 3, and errors name the line an
    // editor shows.
    if (rest_.empty()) return false;
    ++number_;
    const std::size_t end = rest_.find('\n');
    text_ = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    if (text_.ends_with('\r')) text_.remove_suffix(1);
    return true;
  }
  std::string_view text() const { return text_; }
  int number() const { return number_; }

 private:
  std::string_view rest_;
  std::string_view text_;
  int number_ = 0;
};

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// A line that holds no pair: blank, a comment or a header.
bool HoldsNoPair(std::string_view line) {
  // Only a "#" in the very first place makes a comment; after a space it belongs to a side. A line
  // of nothing but tabs is blank here, so it is skipped and not reported for its empty sides.
  return line.starts_with('#') || IsBlank(line);
}

// The separator the first line with a pair shows: a tab if it has one, else ";" if it has
// one, else ",".
char FindSeparator(std::string_view text) {
  Lines lines(text);
  while (lines.next()) {
    const std::string_view line = lines.text();
    if (HoldsNoPair(line)) continue;
    return line.find('\t') != std::string_view::npos  ? '\t'
           : line.find(';') != std::string_view::npos ? ';'
                                                      : ',';
  }
  // Reached when no line holds a pair; ReadTextList then has no line to split.
  return '\t';
}

// One column of a line, as byte offsets in it.
struct Cell {
  std::size_t start;       // where it starts, after the spaces before it: for its errors
  std::size_t begin, end;  // its text, quotes and the spaces around it dropped
  bool quoted;             // "" inside stands for one quote
};

// Why a line could not be split, and the byte offset in it where the error is shown.
struct SplitFailure {
  WordListError::Kind kind;
  std::size_t offset;
};

// The line's cells at `separator`, RFC 4180 quotes and all. Spaces around a cell are
// dropped, unless they are the separator.
std::optional<SplitFailure> SplitCells(std::string_view line, char separator,
                                       std::vector<Cell>& cells) {
  // The caller's vector is reused from line to line, so its memory is kept but the cells of the
  // line before must go. After a failure it holds just the cells before the faulty one.
  cells.clear();
  // With a space as separator, spaces must stay, or empty columns would vanish: "a  b" is then
  // three cells, the middle one empty.
  const bool trim = separator != ' ';
  const std::size_t n = line.size();
  std::size_t i = 0;
  for (;;) {
    if (trim) {
      while (i < n && line[i] == ' ') ++i;
    }
    Cell cell{i, i, i, false};
    if (i < n && line[i] == '"') {
      // Example with ";" as separator: in a; "x""y" ;b the second cell starts at 3, its text
      // begins at 4 and ends before 8. The quote at 5 is followed by another, so the search goes
      // on from 7 and finds the closing one at 8. The doubled quote stays in the cell's bytes;
      // `quoted` tells the reader of the cell to make it one.
      cell.begin = ++i;
      cell.quoted = true;
      for (;;) {
        const std::size_t quote = line.find('"', i);
        if (quote == std::string_view::npos) {
          // The error points at the opening quote, not at the end of the line, because that is the
          // quote left without a partner. A quoted field cannot run on to the next line.
          return SplitFailure{WordListError::unclosedQuote, cell.start};
        }
        if (quote + 1 < n && line[quote + 1] == '"') {
          i = quote + 2;
          continue;
        }
        i = quote;
        break;
      }
      cell.end = i++;
      if (trim) {
        while (i < n && line[i] == ' ') ++i;
      }
      // Here i stands behind the closing quote and any spaces dropped, so it is the offset of the
      // first character that does not belong.
      if (i < n && line[i] != separator) return SplitFailure{WordListError::textAfterQuote, i};
    } else {
      // A quote further on in an unquoted cell is plain text: only one at the start of a cell
      // opens a quoted field.
      const std::size_t next = line.find(separator, i);
      i = next == std::string_view::npos ? n : next;
      cell.end = i;
      if (trim) {
        while (cell.end > cell.begin && line[cell.end - 1] == ' ') --cell.end;
      }
    }
    cells.push_back(cell);
    // A separator at the very end of the line is not yet the end: i moves to n and one more, empty
    // cell follows. So "a;" has two cells and is reported for an empty side, not for a missing
    // separator.
    if (i >= n) return std::nullopt;
    ++i;
  }
}

// Turns a byte offset into the column shown to the user, counted in characters from 1.
int ColumnOf(std::string_view line, std::size_t offset) {
  return static_cast<int>(CharactersBefore(line, offset)) + 1;
}

// The columns (from 0) of the first and the second side: those asked for, else the first
// two that hold no data of the exporting program's own.
std::array<int, 2> ChooseColumns(const std::array<int, 2>& asked, const ExportHeaders& headers) {
  // Both columns must be asked for; with only one of them above 0 the choice below is made for
  // both. Example of that choice: with own columns 1 and 3, the first side skips 1 and takes 2,
  // the second skips 3 and takes 4, which gives 1 and 3 counted from 0.
  if (asked[0] > 0 && asked[1] > 0) return {asked[0] - 1, asked[1] - 1};
  std::array<int, 2> chosen{};
  int column = 1;
  for (int& side : chosen) {
    while (std::find(headers.ownColumns.begin(), headers.ownColumns.end(), column) !=
           headers.ownColumns.end()) {
      ++column;
    }
    side = column++ - 1;
  }
  return chosen;
}

// The sides of a line in the code page, or its error.
struct LineSides {
  // A reference: the request must outlive this object, as it does within ReadTextList.
  const WordListRequest& request;
  std::array<int, 2> columns;
  bool html;

  // Fills `pair` side by side and stops at the first error, so a line yields one error at most and
  // the pair may then be half filled; the caller must drop it.
  std::optional<WordListError> read(std::string_view line, int number,
                                    const std::vector<Cell>& cells, WordPair& pair) const {
    for (int s = 0; s < 2; ++s) {
      const auto column = static_cast<std::size_t>(columns[s]);
      if (column >= cells.size()) {
        // A single cell means that the separator was not found, which helps the user more than the
        // number of a missing column. Both errors point just past the end of the line.
        if (cells.size() == 1)
          return WordListError{WordListError::noSeparator, number, ColumnOf(line, line.size())};
        WordListError error{WordListError::noColumn, number, ColumnOf(line, line.size())};
        error.wanted = columns[s] + 1;
        return error;
      }
      const Cell& cell = cells[column];
      // Going forward the second side is the answer, in reverse the first one is. The limit and
      // the target follow the role of the side, not its position.
      const bool answerSide = (s == 1) == (request.direction == Direction::forward);
      const std::size_t limit = answerSide ? request.limits.answer : request.limits.shown;
      std::string& side = answerSide ? pair.answer : pair.shown;
      SidePlace place{number, 0};
      const std::string_view raw = line.substr(cell.begin, cell.end - cell.begin);
      std::optional<WordListError> error;
      if (html) {
        // Decoded text no longer matches the bytes of the line, so an offset in it gives no
        // column. Without `lineText`, ReadSide reports errors at the start of the cell.
        place.column = ColumnOf(line, cell.start);
        std::string unquoted(raw);
        // Doubled quotes are undone before the HTML is decoded, and ReadSide is told the text is
        // not quoted; otherwise quotes that come out of the HTML itself would be halved too. The
        // search resumes after the quote that was kept, so four quotes in a row become two.
        if (cell.quoted) {
          for (std::size_t at = unquoted.find("\"\""); at != std::string::npos;
               at = unquoted.find("\"\"", at + 1)) {
            unquoted.erase(at, 1);
          }
        }
        error = ReadSide(TextOfHtml(unquoted), false, answerSide, limit, place, side);
      } else {
        // Here the text is the line's own bytes, so ReadSide can point at the exact character that
        // cannot be shown.
        place.lineText = line;
        place.offset = cell.begin;
        place.start = cell.start;
        error = ReadSide(raw, cell.quoted, answerSide, limit, place, side);
      }
      if (error) return error;
    }
    return std::nullopt;
  }
};

// The languages of the two sides, where the "#columns:" header names them, in the order
// of the direction.
std::array<std::string, 2> LanguagesOf(const ExportHeaders& headers, char separator,
                                       const std::array<int, 2>& columns, Direction direction) {
  std::array<std::string, 2> languages;
  if (!headers.columnNames) return languages;
  const auto names = ColumnNames(*headers.columnNames, separator);
  for (int s = 0; s < 2; ++s) {
    const auto column = static_cast<std::size_t>(columns[s]);
    // A column beyond the names keeps an empty language; CheckColumnsAreNamed is what reports it.
    if (column < names.size()) languages[s] = LanguageTag(names[column]);
  }
  // The result is ordered as shown side, then answer, whatever the order in the file.
  if (direction == Direction::reverse) std::swap(languages[0], languages[1]);
  return languages;
}

// A column asked for that a "#columns:" header does not name is refused there.
void CheckColumnsAreNamed(const ExportHeaders& headers, char separator,
                          const std::array<int, 2>& columns, WordListReading& reading) {
  if (!headers.columnNames) return;
  const auto names = ColumnNames(*headers.columnNames, separator);
  for (int column : columns) {
    if (static_cast<std::size_t>(column) >= names.size()) {
      WordListError error{WordListError::unknownColumn, headers.columnNamesLine, 1};
      // Columns are counted from 0 inside and from 1 in messages.
      error.wanted = column + 1;
      AddError(reading, error);
    }
  }
}

WordListReading ReadTextList(std::string_view bytes, const WordListRequest& request) {
  WordListReading reading;
  bytes = WithoutByteOrderMark(bytes);
  const ExportHeaders headers = ReadExportHeaders(bytes);
  if (headers.badLine != 0) {
    // Reading goes on after a bad header, as after the other errors, so that one run shows as many
    // of them as it can.
    AddError(reading, {WordListError::badHeader, headers.badLine, headers.badColumn});
  }
  // What the header lines say goes before what the content suggests, here for the separator and
  // below for HTML.
  const char separator = headers.separator ? *headers.separator : FindSeparator(bytes);
  const LineSides sides{request, ChooseColumns(request.columns, headers),
                        headers.html ? *headers.html : LooksLikeHtml(bytes)};
  CheckColumnsAreNamed(headers, separator, sides.columns, reading);
  reading.languages = LanguagesOf(headers, separator, sides.columns, request.direction);

  // Room for a pair a line: a pair takes four bytes at the least. What is never used is
  // never touched.
  const auto lineCount = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  // The line count is one short when the last line has no line end, hence the + 1. The bound by
  // size matters for lists of mostly empty lines: a thousand bare line ends would give 1001 by
  // lines but 251 by bytes.
  const std::size_t room = std::min(lineCount + 1, bytes.size() / 4 + 1);
  std::vector<Cell> cells;
  Lines lines(bytes);
  while (lines.next()) {
    const std::string_view line = lines.text();
    if (HoldsNoPair(line)) continue;
    // Has to come before the sides are read: ReadSide takes well-formed UTF-8 only. The characters
    // before the broken byte are intact, so they can be counted for the column.
    if (const auto broken = FirstBrokenUtf8(line)) {
      AddError(reading, {WordListError::invalidUtf8, lines.number(), ColumnOf(line, *broken)});
      continue;
    }
    if (const auto failure = SplitCells(line, separator, cells)) {
      AddError(reading, {failure->kind, lines.number(), ColumnOf(line, failure->offset)});
      continue;
    }
    WordPair pair;
    if (auto error = sides.read(line, lines.number(), cells, pair)) {
      AddError(reading, std::move(*error));
      continue;
    }
    // Once there is an error the list is refused, so later lines are still checked but their pairs
    // are not kept.
    if (reading.errorCount > 0) continue;
    // Memory is reserved at the first good pair, so a list refused from its first line on takes
    // none.
    if (reading.pairs.capacity() == 0) reading.pairs.reserve(room);
    reading.pairs.push_back(std::move(pair));
  }
  FinishReading(reading);
  return reading;
}

}  // namespace

// The ending decides first, in upper or lower case; the content is looked at only when the name
// does not settle it, so KVTML under another name is still recognised. The size check keeps the
// subtraction for the ending from wrapping around. Empty or blank content counts as text, whose
// reader then reports that there is no pair.
ListKind KindOfList(std::string_view fileName, std::string_view bytes) {
  constexpr std::string_view Ending = ".kvtml";
  if (fileName.size() >= Ending.size()) {
    std::string ending(fileName.substr(fileName.size() - Ending.size()));
    for (char& c : ending) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (ending == Ending) return ListKind::kvtml;
  }
  bytes = WithoutByteOrderMark(bytes);
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return ListKind::text;
  bytes.remove_prefix(first);
  return bytes.starts_with("<?xml") || bytes.starts_with("<kvtml") ? ListKind::kvtml
                                                                   : ListKind::text;
}

WordListReading ReadWordList(std::string_view bytes, const WordListRequest& request) {
  if (KindOfList(request.fileName, bytes) == ListKind::kvtml) return ReadKvtmlList(bytes, request);
  return ReadTextList(bytes, request);
}

WordListReading ReadWordList(std::string_view bytes, Direction direction,
                             const WordListLimits& limits) {
  // Columns, lesson and file name keep their defaults: the columns are chosen by the reader, no
  // lesson is picked, and the content alone tells the kind.
  WordListRequest request;
  request.direction = direction;
  request.limits = limits;
  return ReadWordList(bytes, request);
}

namespace {

// Gives at least four hexadecimal digits: the letter A becomes "U+0041 (A)", the control character
// 7 just "U+0007".
std::string CharacterName(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  std::string name = code;
  // Shown beside its code where it is visible; a control character is not.
  if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) {
    std::string utf8;
    AppendUtf8(c, utf8);
    name += " (" + utf8 + ")";
  }
  return name;
}

}  // namespace

std::string DescribeError(const WordListError& error) {
  const std::string side = error.answerSide ? "the answer" : "the word shown";
  // There is no default case, so a compiler that warns about unhandled enumerators can point out a
  // new kind. The empty string at the end is for a value outside the enumeration.
  switch (error.kind) {
    case WordListError::unshowable:
      return "the character " + CharacterName(error.character) + " cannot be shown on the screen";
    case WordListError::invalidUtf8:
      return "not UTF-8 text";
    case WordListError::emptySide:
      return side + " is empty";
    case WordListError::noSeparator:
      return "one side only: the two sides are separated by a tab, ';' or ','";
    case WordListError::noColumn:
      return "no column " + std::to_string(error.wanted) + " on this line";
    case WordListError::unclosedQuote:
      return "a quote that is not closed on its line";
    case WordListError::textAfterQuote:
      return "text after a closing quote";
    case WordListError::tooLong:
      return side + " is longer than the " + std::to_string(error.limit) +
             " characters its place on the screen holds";
    case WordListError::noPair:
      return "the list holds no pair";
    case WordListError::badHeader:
      return "a header whose value this program does not know";
    case WordListError::unknownColumn:
      return "the list has no column " + std::to_string(error.wanted);
    case WordListError::notXml:
      return "not well-formed XML: " + error.detail;
    case WordListError::notKvtml:
      return "XML, but no KVTML 2.0 vocabulary";
    case WordListError::oneLanguage:
      return "the file holds one language only; a list needs two";
    case WordListError::noLesson:
      return "no lesson is called '" + error.detail + "'";
    case WordListError::entity:
      return "an entity declaration: entities are not read";
    case WordListError::tooDeep:
      return "elements nested deeper than " + std::to_string(error.limit);
    case WordListError::kvtmlUnread:
      return "KVTML files are not read by this build";
  }
  return "";
}

// Has the same cases as DescribeError and uses the same fields of the error; a new kind needs its
// text in both.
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
      return "maar één kant: de twee kanten worden gescheiden door een tab, ';' of ','";
    case WordListError::noColumn:
      return "geen kolom " + std::to_string(error.wanted) + " op deze regel";
    case WordListError::unclosedQuote:
      return "een aanhalingsteken dat op zijn regel niet gesloten wordt";
    case WordListError::textAfterQuote:
      return "tekst na een sluitend aanhalingsteken";
    case WordListError::tooLong:
      return side + " is langer dan de " + std::to_string(error.limit) +
             " tekens die zijn plaats op het scherm heeft";
    case WordListError::noPair:
      return "de lijst bevat geen enkel paar";
    case WordListError::badHeader:
      return "een kopregel met een waarde die dit programma niet kent";
    case WordListError::unknownColumn:
      return "de lijst heeft geen kolom " + std::to_string(error.wanted);
    case WordListError::notXml:
      return "geen geldige XML: " + error.detail;
    case WordListError::notKvtml:
      return "XML, maar geen KVTML 2.0-woordenlijst";
    case WordListError::oneLanguage:
      return "het bestand bevat maar een taal; een lijst heeft er twee nodig";
    case WordListError::noLesson:
      return "er is geen les met de naam '" + error.detail + "'";
    case WordListError::entity:
      return "een entiteitsdeclaratie: entiteiten worden niet gelezen";
    case WordListError::tooDeep:
      return "elementen dieper genest dan " + std::to_string(error.limit);
    case WordListError::kvtmlUnread:
      return "KVTML wordt hier niet gelezen";
  }
  return "";
}

std::string ErrorPlace(std::string_view fileName, const WordListError& error) {
  std::string place(fileName);
  if (error.line == 0) return place;
  return place + ":" + std::to_string(error.line) + ":" + std::to_string(error.column);
}

std::string DescribeErrorCount(const WordListReading& reading) {
  // AddError counts on after the shown errors are full at MostErrorsShown, so the two numbers
  // differ only then: 310 errors give "the first 20 of 310 errors are shown".
  if (reading.errorCount <= reading.errors.size()) return "";
  return "the first " + std::to_string(reading.errors.size()) + " of " +
         std::to_string(reading.errorCount) + " errors are shown";
}

std::string DescribeErrorCountInDutch(const WordListReading& reading) {
  if (reading.errorCount <= reading.errors.size()) return "";
  return "de eerste " + std::to_string(reading.errors.size()) + " van " +
         std::to_string(reading.errorCount) + " fouten staan hier";
  return "";
}

std::string Utf8Of(std::string_view cp437) {
  std::string text;
  // Only a first guess: characters outside ASCII take two or more bytes in UTF-8, and the string
  // grows where needed.
  text.reserve(cp437.size() + 8);
  // The cast matters where char is signed: bytes from 0x80 on would otherwise be negative.
  for (char c : cp437) text += console::glyphOf(static_cast<std::uint8_t>(c));
  return text;
}

// Reading the result with the same direction puts each side back in its role, since both swap the
// sides in reverse.
std::string WriteWordList(const std::vector<WordPair>& pairs, Direction direction) {
  // A side that starts with a quote, or a first side that starts with "#", would read back
  // as something else: those are quoted.
  auto side = [](std::string_view text, bool first) {
    const std::string utf8 = Utf8Of(text);
    // A quote inside a side needs no quoting, as SplitCells looks for one only at the start of a
    // cell; a "#" matters only at the start of the line. So #1 as first side is written as "#1" in
    // quotes, and the line no longer looks like a comment.
    if (!text.starts_with('"') && !(first && text.starts_with('#'))) return utf8;
    std::string quoted = "\"";
    for (char c : utf8) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + '"';
  };
  std::string text;
  // Text that reads as HTML where nothing says otherwise is said to be none.
  const auto htmlLike = [](const std::string& side) {
    return side.find_first_of("<&[") != std::string::npos;
  };
  if (std::any_of(pairs.begin(), pairs.end(), [&](const WordPair& pair) {
        return htmlLike(pair.shown) || htmlLike(pair.answer);
      })) {
    // Has to stand before the pairs, as a header line. A reader that finds it does not judge the
    // content by its looks, and a side such as a<b stays as it is.
    text += "#html:false\n";
  }
  for (const WordPair& pair : pairs) {
    const bool forward = direction == Direction::forward;
    text += side(forward ? pair.shown : pair.answer, true);
    // A tab is the first separator FindSeparator looks for, so a ";" or "," within a side does not
    // split it and needs no quotes.
    text += '\t';
    text += side(forward ? pair.answer : pair.shown, false);
    text += '\n';
  }
  return text;
}

}  // namespace vocabulary

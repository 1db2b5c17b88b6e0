// The plain-text export of a flash-card program: the header lines it starts with, and the
// HTML its fields may hold.
//
// The headers are lines such as "#separator:tab", "#html:true", "#columns:Front<sep>Back"
// and "#tags column:3" (also "notetype", "deck" and "guid"), before the first line of
// fields. Any other line that starts with "#" is a comment.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vocabulary {

struct ExportHeaders {
  std::optional<char> separator;
  std::optional<bool> html;
  // The names after "#columns:", split once the separator is known; the line they are on.
  std::optional<std::string_view> columnNames;
  int columnNamesLine = 0;
  // The columns (from 1) that hold the program's own data, which is no side of a pair.
  std::vector<int> ownColumns;
  // The first header line whose value makes no sense, and its column; 0 when none.
  int badLine = 0;
  int badColumn = 0;
};

// The headers at the start of `text` (after any byte-order mark).
ExportHeaders ReadExportHeaders(std::string_view text);

// The column names of a "#columns:" header, split at `separator`.
std::vector<std::string_view> ColumnNames(std::string_view names, char separator);

// Whether fields hold HTML plainly: a tag, a character reference or a sound reference.
bool LooksLikeHtml(std::string_view text);

// A field's HTML as text, in UTF-8: tags dropped, line breaks and block ends as a space,
// character references decoded (a no-break space as a space), sound references dropped,
// runs of spaces as one, none at either end.
std::string TextOfHtml(std::string_view html);

}  // namespace vocabulary

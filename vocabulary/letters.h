// Letters as a learner's keyboard and a dictionary write them, in the screen's code page:
// a letter and its combining marks are taken as one (Unicode's NFC, as far as the code
// page's letters go), and characters the code page lacks but that have a standard spelling
// in its letters are written that way (ĳ as ij, œ as oe, dashes as "-", curly quotes as '
// and ", "…" as "...", no-break spaces as spaces). Only what is left is refused.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vocabulary {

// A character that has no place in the code page, at its byte offset in the text.
struct Unshowable {
  std::size_t offset;
  char32_t character;
};

// Appends `utf8`, which must be well-formed UTF-8, to `out` in code page 437, or says the
// first character that cannot be shown (control characters among them). With `quoted`,
// each doubled quote stands for one, as inside an RFC 4180 field.
std::optional<Unshowable> AppendInCodePage(std::string_view utf8, bool quoted, std::string& out);

// The offset of the first byte of `bytes` that starts no well-formed UTF-8 character, if
// any.
std::optional<std::size_t> FirstBrokenUtf8(std::string_view bytes);

// `character` appended to `out` in UTF-8.
void AppendUtf8(char32_t character, std::string& out);

// The characters of `utf8` before `offset`: a byte offset as a column.
std::size_t CharactersBefore(std::string_view utf8, std::size_t offset);

}  // namespace vocabulary

// The language a list's column or a vocabulary file's identifier names, as a BCP 47 tag,
// for a screen reader that speaks each side in its own.
#pragma once

#include <string>
#include <string_view>

namespace vocabulary {

// "Deutsch", "German", "Duits" and "de" give "de"; a tag such as "en-GB" stays itself;
// a name the table does not know gives "".
std::string LanguageTag(std::string_view name);

}  // namespace vocabulary

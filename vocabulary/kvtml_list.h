// KDE's vocabulary files, KVTML 2.0: XML with the file's languages as identifiers, its
// entries with a translation in each, and lessons that name entries. The languages are
// those of the request's columns (the first two by default), the entries those of its
// lesson (all by default); comments, grades and the rest are passed over.
//
// Read through expat. A hostile file is refused with its place: no entity is declared
// and so none expands, and elements nest no deeper than MostKvtmlDepth. A build without
// expat (the web edition, for now) refuses every KVTML file with that reason.
#pragma once

#include <string_view>

#include "vocabulary/word_list.h"

namespace vocabulary {

inline constexpr int MostKvtmlDepth = 32;

// Whether this build reads KVTML at all.
bool ReadsKvtml();

WordListReading ReadKvtmlList(std::string_view bytes, const WordListRequest& request);

}  // namespace vocabulary

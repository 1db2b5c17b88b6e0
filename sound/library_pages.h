// The pages that loading a library brought into the process, given back.
#pragma once

#include <set>
#include <string>

namespace console {

// The files mapped into the process now.
std::set<std::string> mappedFiles();

// Loading a library touches its headers, symbol tables and relocations, and the kernel maps
// the pages around each of them too; of its code only a few pages are ever run. For the
// libraries mapped since `before`, the unwritten pages are dropped from the process (they
// stay in the page cache, and come back one by one when used). Pages the loader wrote to
// are the process's own and are kept.
void releaseLoadingPages(const std::set<std::string>& before);

}  // namespace console

#include "sound/library_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace console {

namespace {

struct Mapping {
  std::uintptr_t start = 0, end = 0;
  bool writable = false;
  std::string file;
  long anonymousKiB = 0;  // pages written to since mapping
};

// /proc/self/smaps: each mapping's header line, then its counts.
std::vector<Mapping> mappings() {
  std::vector<Mapping> found;
  std::FILE* smaps = std::fopen("/proc/self/smaps", "r");
  if (smaps == nullptr) return found;
  char line[4096];
  while (std::fgets(line, sizeof line, smaps) != nullptr) {
    unsigned long start = 0, end = 0;
    char perms[8] = "";
    int pathAt = 0;
    if (std::sscanf(line, "%lx-%lx %7s %*s %*s %*s %n", &start, &end, perms, &pathAt) >= 3 &&
        std::strchr(line, '-') < std::strchr(line, ' ')) {
      Mapping mapping;
      mapping.start = start;
      mapping.end = end;
      mapping.writable = perms[1] == 'w';
      std::string path = pathAt > 0 ? line + pathAt : "";
      while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.pop_back();
      mapping.file = path;
      found.push_back(mapping);
    } else if (!found.empty() && std::strncmp(line, "Anonymous:", 10) == 0) {
      found.back().anonymousKiB = std::atol(line + 10);
    }
  }
  std::fclose(smaps);
  return found;
}

bool isSharedObject(const std::string& file) {
  const std::size_t name = file.rfind('/');
  return name != std::string::npos && file.compare(0, 5, "/dev/") != 0 &&
         file.find(".so", name) != std::string::npos;
}

}  // namespace

std::set<std::string> mappedFiles() {
  std::set<std::string> files;
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (maps == nullptr) return files;
  char line[4096];
  while (std::fgets(line, sizeof line, maps) != nullptr) {
    const char* path = std::strchr(line, '/');
    if (path == nullptr) continue;
    std::string file(path);
    while (!file.empty() && file.back() == '\n') file.pop_back();
    files.insert(file);
  }
  std::fclose(maps);
  return files;
}

void releaseLoadingPages(const std::set<std::string>& before) {
  for (const Mapping& mapping : mappings()) {
    // Shared objects only: not a sound card's buffers, nor the sound server's memory.
    if (!isSharedObject(mapping.file) || before.count(mapping.file) > 0) continue;
    // Written pages (data, and the relocated tables made read-only after loading) differ
    // from the file: dropping them would lose what the loader wrote.
    if (mapping.writable || mapping.anonymousKiB > 0) continue;
    void* start = reinterpret_cast<void*>(mapping.start);
    const std::size_t length = mapping.end - mapping.start;
    // Later faults map only the page asked for.
    madvise(start, length, MADV_RANDOM);
    madvise(start, length, MADV_DONTNEED);
  }
}

}  // namespace console

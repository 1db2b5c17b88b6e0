// Writing to the terminal so that no byte is lost.
#pragma once

#include <cstddef>
#include <string_view>

namespace console {

// Writes all of `bytes` to `fd`. Where the descriptor is non-blocking (a flag another
// program left on the terminal) and its reader is behind, it waits until the reader takes
// more instead of dropping anything. Returns false when the descriptor fails for good (the
// terminal is gone). Uses only write() and poll(), so a signal handler may call it.
bool writeAll(int fd, const char* bytes, std::size_t size);
inline bool writeAll(int fd, std::string_view bytes) {
  return writeAll(fd, bytes.data(), bytes.size());
}

}  // namespace console

// Writing to the terminal so that no byte is lost, and so that a program that must end is
// not held up by a terminal that nobody reads.
#pragma once

#include <signal.h>

#include <cstddef>
#include <string_view>

namespace console {

enum class WriteOutcome {
  written,  // every byte
  failed,   // the descriptor failed for good (the terminal is gone); errno says why
  stopped,  // `stop` was set
  stalled,  // the terminal took nothing for `patienceMs`
};

// What may end the wait for a full terminal before every byte is written.
struct WriteLimits {
  // A non-blocking descriptor that becomes readable when a signal has come (the machine's
  // wake-up pipe): then `stop` is looked at, and the pipe drained when it is not set.
  int wake = -1;
  const volatile sig_atomic_t* stop = nullptr;
  // Milliseconds without the terminal taking a byte before giving up; -1: no limit.
  int patienceMs = -1;
};

// Writes all of `bytes` to `fd`. Where the descriptor is non-blocking and its reader is
// behind, it waits until the reader takes more instead of dropping anything. Uses only
// write(), poll() and read(), so a signal handler may call it.
WriteOutcome writeAll(int fd, const char* bytes, std::size_t size, WriteLimits limits = {});
inline WriteOutcome writeAll(int fd, std::string_view bytes, WriteLimits limits = {}) {
  return writeAll(fd, bytes.data(), bytes.size(), limits);
}

// The last bytes of a program that is ending, to a terminal that may be taking nothing:
// after a short wait what the terminal still holds of earlier output is discarded, so that
// these bytes fit. Returns whether they were written. Safe in a signal handler.
bool writeBeforeLeaving(int fd, const char* bytes, std::size_t size);

}  // namespace console

// What the terminal machine's files share: a descriptor closed on every path out, a failure
// as a message, and calls that a signal may cut short retried a bounded number of times.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "console/storage.h"

namespace console {

[[noreturn]] inline void Fail(const std::string& what, int error) {
  throw StorageError(what + ": " + std::strerror(error));
}

// A call cut short by a signal is made again, but not forever: a signal that keeps coming
// must not turn a read or a lock into a spin.
inline constexpr int InterruptedTries = 100;
template <typename Call>
auto RetryInterrupted(Call call) {
  auto result = call();
  for (int tries = 1; result < 0 && errno == EINTR && tries < InterruptedTries; ++tries) {
    result = call();
  }
  return result;
}

// Closes on every path out, so that no error leaks a descriptor.
struct Descriptor {
  int fd;
  explicit Descriptor(int fd) : fd(fd) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  // A close that fails may have lost written data (NFS), so it counts as a failure.
  int release() {
    const int result = ::close(fd);
    fd = -1;
    return result;
  }
};

// "64 MiB", or "1000 bytes" where the size is no whole number of MiB.
inline std::string SizeText(std::size_t bytes) {
  return bytes % (1024 * 1024) == 0 ? std::to_string(bytes / (1024 * 1024)) + " MiB"
                                    : std::to_string(bytes) + " bytes";
}

}  // namespace console

#include "terminal/terminal_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace console {

bool writeAll(int fd, const char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{fd, POLLOUT, 0};
      const int ready = ::poll(&out, 1, -1);
      if (ready < 0 && errno != EINTR) return false;
      if (ready > 0 && (out.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace console

#include "terminal/terminal_output.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace console {

namespace {

// Long enough for a terminal that is only slow, short enough that a program told to end
// ends at once.
constexpr int LeavingPatienceMs = 50;

void drain(int fd) {
  char bytes[64];
  while (::read(fd, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

WriteOutcome writeAll(int fd, const char* bytes, std::size_t size, WriteLimits limits) {
  std::size_t done = 0;
  while (done < size) {
    if (limits.stop != nullptr && *limits.stop != 0) return WriteOutcome::stopped;
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    // A signal cut a blocking write short: the loop looks at `stop` again.
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      if (n == 0) errno = EIO;
      return WriteOutcome::failed;
    }
    pollfd watched[2] = {{fd, POLLOUT, 0}, {limits.wake, POLLIN, 0}};
    const int ready = ::poll(watched, limits.wake >= 0 ? 2 : 1, limits.patienceMs);
    if (ready == 0) return WriteOutcome::stalled;
    if (ready < 0) {
      if (errno == EINTR) continue;
      return WriteOutcome::failed;
    }
    if ((watched[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
      errno = EIO;
      return WriteOutcome::failed;
    }
    if (watched[1].revents != 0 && (limits.stop == nullptr || *limits.stop == 0)) {
      drain(limits.wake);
    }
  }
  return WriteOutcome::written;
}

bool writeBeforeLeaving(int fd, const char* bytes, std::size_t size) {
  const WriteLimits limits{.patienceMs = LeavingPatienceMs};
  // A blocking descriptor would wait in write() itself: it is written to only with room.
  pollfd out{fd, POLLOUT, 0};
  if (::poll(&out, 1, LeavingPatienceMs) > 0 && (out.revents & POLLOUT) != 0) {
    const WriteOutcome outcome = writeAll(fd, bytes, size, limits);
    if (outcome != WriteOutcome::stalled) return outcome == WriteOutcome::written;
  }
  // Nobody reads the terminal: what it holds would never be shown anyway. Sent whole
  // again, as what was written of it went with the rest.
  ::tcflush(fd, TCOFLUSH);
  return writeAll(fd, bytes, size, limits) == WriteOutcome::written;
}

}  // namespace console

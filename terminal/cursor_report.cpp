/*
 * Finds the cursor by writing a request to the terminal and picking the answer out of whatever
 * bytes come in. Input collects in one buffer, which is searched again after each read, since an
 * answer can arrive in pieces. Both probes build on this exchange: they send something that moves
 * the cursor, then judge the position reported. Bytes read that are not the answer go to `other`,
 * also when the wait ends without one.
 */
#include "terminal/cursor_report.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <string_view>

#include "terminal/terminal_output.h"

namespace console {

namespace {

constexpr const char* PositionRequest = "\x1b[6n";

// Where the answer CSI <digits> ; <digits> R starts in `bytes`, and its length; the
// position is filled in.
std::optional<std::size_t> findAnswer(std::string_view bytes, std::size_t& length,
                                      CursorPosition& position) {
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
       at = bytes.find("\x1b[", at + 1)) {
    std::size_t i = at + 2;
    int numbers[2] = {0, 0};
    bool valid = true;
    for (int n = 0; n < 2 && valid; ++n) {
      const std::size_t first = i;
      // At most six digits, so the number stays below 1000000 and cannot overflow; a seventh fails
      // the check below.
      while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i - first < 6) {
        numbers[n] = numbers[n] * 10 + (bytes[i] - '0');
        ++i;
      }
      // ESC [ 12;40R passes with ';' after 12 and 'R' after 40, giving {12, 40} and length 8.
      valid = i > first && i < bytes.size() && bytes[i] == (n == 0 ? ';' : 'R');
      ++i;
    }
    if (valid) {
      length = i - at;
      position = {numbers[0], numbers[1]};
      return at;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<CursorPosition> askCursorPosition(int in, int out, const std::string& before,
                                                double timeout, std::string& other) {
  if (writeAll(out, before + PositionRequest, {.patienceMs = static_cast<int>(timeout * 1000)}) !=
      WriteOutcome::written) {
    return std::nullopt;
  }
  using Clock = std::chrono::steady_clock;
  // Counted from after the write, so a slow write does not shorten the wait.
  const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(timeout));
  std::string arrived;
  for (;;) {
    std::size_t length = 0;
    CursorPosition position;
    if (const auto at = findAnswer(arrived, length, position)) {
      other += arrived.substr(0, *at);
      other += arrived.substr(*at + length);
      return position;
    }
    const auto left = std::chrono::duration<double>(until - Clock::now()).count();
    if (left <= 0) break;
    pollfd watched{in, POLLIN, 0};
    // Rounded up: 0.4 ms left would otherwise become 0 and make the loop spin.
    const int ready = poll(&watched, 1, static_cast<int>(std::ceil(left * 1000)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (watched.revents & POLLIN) == 0) break;
    char bytes[256];
    const ssize_t n = ::read(in, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    arrived.append(bytes, static_cast<std::size_t>(n));
  }
  other += arrived;
  return std::nullopt;
}

bool decodesUtf8(int in, int out, const std::string& home, double timeout, std::string& other) {
  // An e with acute accent: C3 A9.
  const auto position = askCursorPosition(in, out, home + "\xC3\xA9", timeout, other);
  // From column 1, one decoded character ends at column 2, two single-byte ones at 3. No answer
  // counts as false.
  return position && position->column == 2;
}

std::optional<CursorPosition> sizeByCursor(int in, int out, const std::string& farCorner,
                                           double timeout, std::string& other) {
  const auto position = askCursorPosition(in, out, farCorner, timeout, other);
  // A row or column of 1 is taken as no size, so a returned size is at least 2 by 2.
  if (!position || position->row <= 1 || position->column <= 1) return std::nullopt;
  return position;
}

}  // namespace console

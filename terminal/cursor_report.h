// Asking the terminal where its cursor is (the cursor position report), and what the
// answer tells: the screen's size, and whether the terminal decodes UTF-8.
#pragma once

#include <optional>
#include <string>

namespace console {

// Rows and columns count from 1, as the terminal reports them.
struct CursorPosition {
  int row = 0, column = 0;
};

// Sends `before` and then the request (CSI 6n) to `out`, and reads the answer
// (CSI row ; column R) from `in` for at most `timeout` seconds. Whatever else arrives
// meanwhile (typed keys, other answers) is appended to `other`, in order, for the key
// decoder. Nothing when the terminal does not answer in time.
std::optional<CursorPosition> askCursorPosition(int in, int out, const std::string& before,
                                                double timeout, std::string& other);

// The probes as the machine sends them. `home` puts the cursor at the top left, `farCorner`
// far beyond the bottom right, where the terminal stops it at its last cell.
//
// A two-byte UTF-8 character written at the top left: a terminal that decodes UTF-8 moves
// on one column, one that takes bytes as characters two.
bool decodesUtf8(int in, int out, const std::string& home, double timeout, std::string& other);
// The screen's size, where the terminal reports none through the system.
std::optional<CursorPosition> sizeByCursor(int in, int out, const std::string& farCorner,
                                           double timeout, std::string& other);

// How long the probes wait for an answer: a terminal answers at once, but over a remote
// login the answer makes a round trip.
inline constexpr double LocalAnswerWait = 0.1;
inline constexpr double RemoteAnswerWait = 0.5;

}  // namespace console

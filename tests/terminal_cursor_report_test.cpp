// The cursor position probes on a pseudo-terminal, with a fake terminal on its other end
// that answers as a UTF-8 terminal, as one that takes bytes as characters, or never.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "terminal/cursor_report.h"

namespace {

using console::CursorPosition;

enum class Answers { utf8, bytes, never };

// A terminal of 25 x 80 behind the pseudo-terminal's master side: it reads what the
// program writes, keeps a cursor through the moves (CSI row ; column H) and the text, and
// answers each position request, with a key typed before and after the answer.
class FakeTerminal {
 public:
  explicit FakeTerminal(Answers answers) : answers_(answers) {
    openpty(&master_, &slave_, nullptr, nullptr, nullptr);
    termios modes{};
    tcgetattr(slave_, &modes);
    cfmakeraw(&modes);
    tcsetattr(slave_, TCSANOW, &modes);
    thread_ = std::thread([this] { run(); });
  }
  ~FakeTerminal() {
    stop_ = true;
    thread_.join();
    close(master_);
    close(slave_);
  }
  FakeTerminal(const FakeTerminal&) = delete;
  FakeTerminal& operator=(const FakeTerminal&) = delete;

  int program() const { return slave_; }

 private:
  void run() {
    std::string pending;
    while (!stop_) {
      pollfd in{master_, POLLIN, 0};
      if (poll(&in, 1, 10) <= 0) continue;
      char bytes[256];
      const ssize_t n = read(master_, bytes, sizeof bytes);
      if (n <= 0) continue;
      pending.append(bytes, static_cast<std::size_t>(n));
      interpret(pending);
    }
  }
  void interpret(std::string& pending) {
    std::size_t at = 0;
    while (at < pending.size()) {
      if (pending.compare(at, 4, "\x1b[6n") == 0) {
        at += 4;
        if (answers_ == Answers::never) continue;
        const std::string answer =
            "x\x1b[" + std::to_string(row_) + ";" + std::to_string(column_) + "Ry";
        [[maybe_unused]] ssize_t n = write(master_, answer.data(), answer.size());
        continue;
      }
      if (pending[at] == '\x1b') {
        const std::size_t end = pending.find('H', at);
        if (end == std::string::npos) break;
        const std::string parameters = pending.substr(at + 2, end - at - 2);
        const std::size_t semicolon = parameters.find(';');
        row_ = std::min(25, std::stoi(parameters.substr(0, semicolon)));
        column_ = std::min(80, std::stoi(parameters.substr(semicolon + 1)));
        at = end + 1;
        continue;
      }
      const auto byte = static_cast<unsigned char>(pending[at++]);
      // A UTF-8 terminal moves on once per character, not for its continuation bytes.
      if (answers_ != Answers::utf8 || (byte & 0xC0) != 0x80) column_ = std::min(80, column_ + 1);
    }
    pending.erase(0, at);
  }

  const Answers answers_;
  int master_ = -1, slave_ = -1;
  int row_ = 1, column_ = 1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(CursorReport, TheUtf8ProbeTakesTheTerminalsAnswerAndKeepsTheKeysAroundIt) {
  const struct {
    Answers answers;
    bool utf8;
    const char* keys;
  } cases[] = {
      {Answers::utf8, true, "xy"},
      {Answers::bytes, false, "xy"},
      {Answers::never, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answers));
    FakeTerminal terminal(c.answers);
    std::string other;
    const double wait = c.answers == Answers::never ? console::LocalAnswerWait : 2.0;
    EXPECT_EQ(
        console::decodesUtf8(terminal.program(), terminal.program(), "\x1b[1;1H", wait, other),
        c.utf8);
    // The key typed after the answer may still be on its way.
    if (c.answers != Answers::never && other.size() < 2) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      char rest[8];
      const ssize_t n = read(terminal.program(), rest, sizeof rest);
      if (n > 0) other.append(rest, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(other, c.keys) << "typed keys lost or answer bytes left among them";
  }
}

// A terminal that never answers holds the start up for the wait alone, not for ever.
TEST(CursorReport, ATerminalThatNeverAnswersIsWaitedForABoundedTime) {
  FakeTerminal terminal(Answers::never);
  std::string other;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(console::decodesUtf8(terminal.program(), terminal.program(), "\x1b[1;1H",
                                    console::LocalAnswerWait, other));
  const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited.count(), console::LocalAnswerWait);
  EXPECT_LT(waited.count(), 5.0) << "the wait has no bound";
  EXPECT_LE(console::LocalAnswerWait, 0.1);
  EXPECT_GT(console::RemoteAnswerWait, console::LocalAnswerWait);
}

TEST(CursorReport, TheSizeIsWhereTheFarCornerStopsTheCursor) {
  for (Answers answers : {Answers::utf8, Answers::never}) {
    FakeTerminal terminal(answers);
    std::string other;
    const double wait = answers == Answers::never ? console::LocalAnswerWait : 2.0;
    const std::optional<CursorPosition> size =
        console::sizeByCursor(terminal.program(), terminal.program(), "\x1b[999;999H", wait, other);
    if (answers == Answers::never) {
      EXPECT_FALSE(size.has_value());
      continue;
    }
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->row, 25);
    EXPECT_EQ(size->column, 80);
  }
}

}  // namespace

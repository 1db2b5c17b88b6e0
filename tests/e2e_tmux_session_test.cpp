// The test sessions leave nothing behind: each tmux server listens on a socket in its
// session's own folder, and server, socket and folder go with the session.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/tmux_session.h"

namespace {

namespace fs = std::filesystem;

TEST(TmuxSession, ItsServerAndSocketGoWithIt) {
  fs::path dir, socket;
  {
    const e2e::TmuxSession session("sleep 60");
    dir = session.dir();
    socket = session.socket();
    EXPECT_EQ(socket.parent_path(), dir);
    ASSERT_TRUE(session.waitUntil([&] { return fs::is_socket(socket); }));
    EXPECT_EQ(session.pane("#{socket_path}"), socket.string());
  }
  EXPECT_FALSE(fs::exists(dir));
  int status = 0;
  e2e::capture("tmux -S " + e2e::quote(socket.string()) + " has-session 2>/dev/null", &status);
  EXPECT_NE(status, 0) << "the server still answers";
}

}  // namespace

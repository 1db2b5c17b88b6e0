/*
 * Runs the instructions screen on a virtual console and checks what it draws, which key closes it
 * and what becomes of the others. Because ShowInstructions returns only after Esc, keys are either
 * queued before the call or pressed from steps of a WaitScript that run while it waits. The
 * expected picture is prepared separately and compared with the real screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/virtual_machine.h"
#include "shell/screens.h"
#include "tests/shell_screen_helpers.h"

namespace shell_test {
namespace {

// Over scribbles: only rows 5-20 and the footer may change.
class ShellInstructionsTest : public ::testing::Test {
 protected:
  // The order matters: the scribbles go on the screen first, and only then is the text painted
  // into the expected image.
  ShellInstructionsTest() {
    vc.machine.setTimeLimit(vc.machine.clock() + 60);
    Show(expected);
    PaintInstructions(expected);
  }

  // Declared before script, which is built from its machine.
  console::VirtualConsole vc;
  WaitScript script{vc.machine};
  ScreenImage expected = Scribbles();
};

TEST_F(ShellInstructionsTest, DrawsItsTextAndFooterAndLeavesEverythingElse) {
  script.then([&] {
    EXPECT_TRUE(SameScreen(expected, vc.screen()));
    vc.machine.pressKey(Esc);
  });

  shell::ShowInstructions();

  EXPECT_TRUE(script.done());
  EXPECT_TRUE(SameScreen(expected, vc.screen())) << "after Esc";
  EXPECT_TRUE(OnlyBeeps(vc.machine, 0));
  EXPECT_EQ(vc.screen().attribute(), White);
  EXPECT_FALSE(vc.screen().cursorVisible());
}

TEST_F(ShellInstructionsTest, EscTypedAheadClosesOnceTheTextIsDrawn) {
  vc.machine.pressKey(Esc);

  shell::ShowInstructions();

  EXPECT_TRUE(SameScreen(expected, vc.screen()));
  // With Esc already queued the program never had to wait, yet the text must have been drawn.
  EXPECT_EQ(script.waits(), 0);
  EXPECT_TRUE(OnlyBeeps(vc.machine, 0));
}

// Each key before the Esc beeps, and the ones after it are left for whoever reads next.
TEST_F(ShellInstructionsTest, KeysTypedAheadAreTakenInOrder) {
  const std::vector<std::string> typed = {"a", console::extendedKey(console::scan::f1),  "9", Esc,
                                          "b", console::extendedKey(console::scan::left)};
  for (const std::string& key : typed) vc.machine.pressKey(key);

  shell::ShowInstructions();

  // For "a", F1 and "9". Esc ends the reading, so "b" and the left arrow remain.
  EXPECT_TRUE(OnlyBeeps(vc.machine, 3));
  ASSERT_TRUE(console::keyWaiting());
  EXPECT_EQ(console::readKey(), "b");
  EXPECT_EQ(console::readKey(), console::extendedKey(console::scan::left));
  EXPECT_FALSE(console::keyWaiting());
}

// No fixture here, since each key needs a fresh console.
TEST(ShellInstructions, EveryKeyButEscBeepsOnceAndTheScreenStays) {
  const std::vector<std::pair<const char*, std::string>> keys = {
      {"enter", "\r"},
      {"space", " "},
      {"letter", "e"},
      {"capital", "E"},
      {"1", "1"},
      {"2", "2"},
      {"9", "9"},
      {"backspace", "\b"},
      {"left", console::extendedKey(console::scan::left)},
      {"down", console::extendedKey(console::scan::down)},
      {"F1", console::extendedKey(console::scan::f1)},
      {"F10", console::extendedKey(console::scan::f1 + 9)},
      {"delete", console::extendedKey(console::scan::del)},
      {"alt+F1", console::extendedKey(console::scan::altF1)},
  };
  for (const auto& [name, key] : keys) {
    SCOPED_TRACE(name);
    console::VirtualConsole vc;
    vc.machine.setTimeLimit(vc.machine.clock() + 60);
    // Filled at the first wait and compared at the second, after the key was handled.
    ScreenImage shown;
    WaitScript script(vc.machine);
    script
        .then([&] {
          shown = ScreenImage::Of(vc.screen());
          vc.machine.pressKey(key);
        })
        .then([&] {
          EXPECT_TRUE(SameScreen(shown, vc.screen()));
          vc.machine.pressKey(Esc);
        });

    shell::ShowInstructions();

    // Had the key closed the screen, the second step would not have run.
    EXPECT_TRUE(script.done()) << "the screen closed on a key other than Esc";
    EXPECT_TRUE(OnlyBeeps(vc.machine, 1));
  }
}

}  // namespace
}  // namespace shell_test

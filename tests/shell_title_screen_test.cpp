/*
 * Checks the title screen alone: what it draws, that it drops keys typed earlier, and that one
 * fresh key of any kind ends it. TitleScreen blocks until that key comes, so the scripts are set
 * up before the call and press it from the wait hook.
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

class ShellTitleScreenTest : public ::testing::Test {
 protected:
  ShellTitleScreenTest() { vc.machine.setTimeLimit(vc.machine.clock() + 60); }

  console::VirtualConsole vc;
  WaitScript script{vc.machine};
};

// Over scribbles, so that clearing or a write outside the bands and the box shows.
TEST_F(ShellTitleScreenTest, DrawsTheBandsAndTheBoxAndNothingElse) {
  ScreenImage expected = Scribbles();
  // Shown before the title is painted into the same image, so the console holds plain scribbles
  // when TitleScreen starts.
  Show(expected);
  PaintTitle(expected);
  script.then([&] {
    EXPECT_TRUE(SameScreen(expected, vc.screen()));
    vc.machine.type("x");
  });

  shell::TitleScreen();

  EXPECT_TRUE(script.done());
  EXPECT_TRUE(SameScreen(expected, vc.screen())) << "after the key";
  // The title draws in light red and in yellow on blue; neither may stay the current colour.
  EXPECT_EQ(vc.screen().attribute(), Grey);
  EXPECT_FALSE(vc.screen().cursorVisible());
}

TEST_F(ShellTitleScreenTest, KeysTypedBeforehandDoNotEndTheWait) {
  console::clearScreen();
  vc.machine.type("9a\r");
  vc.machine.pressKey(console::extendedKey(console::scan::left));
  ScreenImage title;
  PaintTitle(title);
  script
      .then([&] {
        // This step presses nothing, so the title has to last through a whole wait with the early
        // keys gone. Only the next step gives it a fresh key.
        EXPECT_TRUE(SameScreen(title, vc.screen()));
        EXPECT_EQ(vc.machine.keysPending(), 0);
      })
      .then([&] { vc.machine.type(" "); });

  shell::TitleScreen();

  EXPECT_TRUE(script.done()) << "the title ended before a fresh key";
  EXPECT_TRUE(OnlyBeeps(vc.machine, 0));
}

TEST(ShellTitleScreen, AnyKeyEndsTheWaitSilentlyAndIsConsumed) {
  const std::vector<std::pair<const char*, std::string>> keys = {
      {"letter", "q"},
      {"digit", "9"},
      {"space", " "},
      {"enter", "\r"},
      {"esc", Esc},
      {"arrow", console::extendedKey(console::scan::up)},
      {"F1", console::extendedKey(console::scan::f1)},
      {"alt+F10", console::extendedKey(console::scan::altF1 + 9)},
  };
  for (const auto& [name, key] : keys) {
    SCOPED_TRACE(name);
    // A new console for each key keeps the tone log and the pending keys of one case out of the
    // next.
    console::VirtualConsole each;
    each.machine.setTimeLimit(each.machine.clock() + 60);
    WaitScript keyScript(each.machine);
    keyScript.then([&] { each.machine.pressKey(key); });
    console::clearScreen();

    shell::TitleScreen();

    EXPECT_TRUE(keyScript.done());
    EXPECT_TRUE(OnlyBeeps(each.machine, 0));
    EXPECT_EQ(each.machine.keysPending(), 0);
    // An extended key can reach the program in more than one part, so an empty machine queue is
    // not enough: the console must hold no unread rest either.
    EXPECT_FALSE(console::keyWaiting()) << "part of the key was left for the menu";
  }
}

}  // namespace
}  // namespace shell_test

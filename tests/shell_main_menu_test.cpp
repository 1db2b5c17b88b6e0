/*
 * Runs the real menu loop on a virtual console and checks its screen, its beeps and how it leaves.
 * MainMenu returns only when a key leads it out, so each test queues its steps in a WaitScript
 * first. The steps then run inside the call, from the machine's wait hook, where they compare the
 * screen and type the next keys, ending with 9. After the call, done() tells whether every step
 * had its turn.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/virtual_machine.h"
#include "shell/screens.h"
#include "tests/shell_screen_helpers.h"
#include "vocabulary/vocabulary.h"

namespace shell_test {
namespace {

// The menu entered over scribbles: what it must not touch stays visible.
class ShellMainMenuTest : public ::testing::Test {
 protected:
  // The scribbles go on the console first; a copy of that image then gets the menu painted on it,
  // so menu holds what a pass that clears nothing must leave. The limit of 600 seconds stops a
  // menu that never returns.
  ShellMainMenuTest() {
    vc.machine.setTimeLimit(vc.machine.clock() + 600);
    Show(before);
    menu = before;
    PaintMenu(menu);
  }

  console::VirtualConsole vc;
  // Declared after vc because its constructor hooks into vc.machine, and members are built in this
  // order.
  WaitScript script{vc.machine};
  ScreenImage before = Scribbles();
  ScreenImage menu;
};

TEST_F(ShellMainMenuTest, FirstPassDrawsOnlyHeaderAndMenuAreaAndNineLeavesSilently) {
  script.then([&] {
    EXPECT_TRUE(SameScreen(menu, vc.screen()));
    vc.machine.type("9");
  });

  shell::MainMenu();

  EXPECT_TRUE(script.done());
  EXPECT_TRUE(OnlyBeeps(vc.machine, 0));
  EXPECT_EQ(vc.screen().attribute(), White);
  EXPECT_FALSE(vc.screen().cursorVisible());
}

TEST_F(ShellMainMenuTest, KeysTypedBeforeTheMenuIsDrawnAreDroppedWithoutABeep) {
  // None of these is a menu choice, so any that the menu still read would add a beep to the log.
  vc.machine.type("x3\r");
  vc.machine.pressKey(Esc);
  vc.machine.pressKey(console::extendedKey(console::scan::f1));
  script.then([&] { vc.machine.type("9"); });

  shell::MainMenu();

  EXPECT_TRUE(script.done());
  EXPECT_TRUE(OnlyBeeps(vc.machine, 0));
}

TEST(ShellMainMenu, EveryOtherKeyBeepsOnceAndTheMenuStays) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    int beeps;
  };
  const std::vector<Case> cases = {
      {"0", {"0"}, 1},
      {"3", {"3"}, 1},
      {"letter", {"a"}, 1},
      {"space", {" "}, 1},
      {"enter", {"\r"}, 1},
      {"esc", {Esc}, 1},
      {"arrow", {console::extendedKey(console::scan::left)}, 1},
      {"F1", {console::extendedKey(console::scan::f1)}, 1},
      {"held key", {"x", "x", "x", "x", "x"}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console::VirtualConsole vc;
    vc.machine.setTimeLimit(vc.machine.clock() + 60);
    ScreenImage shown;
    WaitScript script(vc.machine);
    script
        .then([&] {
          // The first wait supplies the reference picture: this test checks that refused keys
          // change nothing, not what the menu looks like.
          shown = ScreenImage::Of(vc.screen());
          for (const std::string& key : c.keys) vc.machine.pressKey(key);
        })
        .then([&] {
          EXPECT_TRUE(SameScreen(shown, vc.screen()));
          vc.machine.type("9");
        });

    shell::MainMenu();

    EXPECT_TRUE(script.done()) << "the menu left on a refused key";
    EXPECT_TRUE(OnlyBeeps(vc.machine, c.beeps));
  }
}

// Nothing is cleared: the scribbles around the menu stay through the instructions.
TEST_F(ShellMainMenuTest, TwoShowsTheInstructionsAndThenTheMenuAgain) {
  ScreenImage instructions = menu;
  PaintInstructions(instructions);
  script.then([&] { vc.machine.type("2"); })
      .then([&] {
        EXPECT_TRUE(SameScreen(instructions, vc.screen()));
        vc.machine.pressKey(Esc);
      })
      .then([&] {
        EXPECT_TRUE(SameScreen(menu, vc.screen()));
        vc.machine.type("9");
      });

  shell::MainMenu();

  EXPECT_TRUE(script.done());
  EXPECT_TRUE(OnlyBeeps(vc.machine, 0));
}

// Keys after the Esc were meant for the instructions, not as menu choices.
TEST_F(ShellMainMenuTest, KeysLeftOverFromTheInstructionsAreDroppedWithoutABeep) {
  script
      .then([&] {
        // The 2 opens the instructions, which refuse the a with one beep and close on Esc. The 1b
        // is still queued then; if the menu read it, the 1 would start a game.
        vc.machine.type("2a");
        vc.machine.pressKey(Esc);
        vc.machine.type("1b");
      })
      .then([&] {
        EXPECT_TRUE(SameScreen(menu, vc.screen()));
        vc.machine.type("9");
      });

  shell::MainMenu();

  EXPECT_TRUE(script.done());
  EXPECT_TRUE(OnlyBeeps(vc.machine, 1)) << "only the 'a' in the instructions";
}

// Esc right after "1" ends the game at once and leaves the game screen behind.
TEST_F(ShellMainMenuTest, OnePlaysAGameAndThenRedrawsTheWholeMenuScreen) {
  vocabulary::LoadVocabulary();
  script
      .then([&] {
        vc.machine.type("1");
        vc.machine.pressKey(Esc);
      })
      .when([&] { return MenuShown(vc.screen()); },
            [&] {
              // The game has waits of its own, so this step is held until the menu's texts are
              // back. MenuAfterGame starts from a blank image, so surviving scribbles would count
              // as differences.
              EXPECT_TRUE(SameScreen(MenuAfterGame(), vc.screen()));
              vc.machine.type("9");
            });

  shell::MainMenu();

  EXPECT_TRUE(script.done());
}

}  // namespace
}  // namespace shell_test

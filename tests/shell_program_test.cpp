/*
 * Runs the whole program, title, menu and end, and checks what a user sees at each wait and what
 * is left on the screen afterwards. The scripted steps run in order inside RunProgram: the first
 * key must get past the title before a 9 can reach the menu and end the program.
 */
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/virtual_machine.h"
#include "shell/program.h"
#include "tests/shell_screen_helpers.h"

namespace shell_test {
namespace {

class ShellProgramTest : public ::testing::Test {
 protected:
  // The images build on each other as the screens do: the title goes on a blank image, and the
  // menu on a copy of it, because the first menu does not clear the title's bands.
  ShellProgramTest() {
    vc.machine.setTimeLimit(vc.machine.clock() + 600);
    PaintTitle(title);
    menu = title;
    PaintMenu(menu);
  }

  void ExpectEndedOnAnEmptyScreen() {
    EXPECT_TRUE(vc.machine.finished());
    EXPECT_TRUE(SameScreen(ScreenImage(), vc.screen())) << "the screen left at the end";
    EXPECT_EQ(vc.screen().cursorRow(), 1);
    EXPECT_EQ(vc.screen().cursorColumn(), 1);
  }

  console::VirtualConsole vc;
  WaitScript script{vc.machine};
  ScreenImage title;  // on the screen cleared at start-up
  ScreenImage menu;   // over the title's checker bands
};

TEST_F(ShellProgramTest, TitleKeyThenNineEndsSilentlyOnAnEmptyScreen) {
  script.then([&] { vc.machine.type("\r"); }).then([&] { vc.machine.type("9"); });

  shell::RunProgram();

  EXPECT_TRUE(script.done());
  EXPECT_TRUE(OnlyBeeps(vc.machine, 0));
  ExpectEndedOnAnEmptyScreen();
}

TEST_F(ShellProgramTest, KeysTypedAtStartDoNotEndTheTitle) {
  // If these keys were kept, the 9 would end the title, and the first step would no longer find it
  // on the screen.
  vc.machine.type("9x");
  script
      .then([&] {
        EXPECT_TRUE(SameScreen(title, vc.screen())) << "the title should still wait";
        vc.machine.type(" ");
      })
      .then([&] {
        EXPECT_TRUE(SameScreen(menu, vc.screen()));
        vc.machine.type("9");
      });

  shell::RunProgram();

  EXPECT_TRUE(script.done());
  EXPECT_TRUE(OnlyBeeps(vc.machine, 0));
}

TEST_F(ShellProgramTest, ABeepJustBeforeTheEndIsPlayedInFull) {
  // The 9 follows the refused x at once, so the program is told to end while the beep may still be
  // sounding.
  script.then([&] { vc.machine.type(" "); }).then([&] { vc.machine.type("x9"); });

  shell::RunProgram();

  // An assertion that stops the test, because front() on an empty log below would be undefined.
  ASSERT_TRUE(OnlyBeeps(vc.machine, 1));
  EXPECT_GE(vc.machine.clock(), vc.machine.toneLog().front().end());
  ExpectEndedOnAnEmptyScreen();
}

// Every screen of the shell in the order a learner meets them, with a real game in it.
TEST_F(ShellProgramTest, EveryScreenInTurn) {
  ScreenImage instructions = menu;
  PaintInstructions(instructions);
  const auto shows = [&](const ScreenImage& expected, const char* what) {
    EXPECT_TRUE(SameScreen(expected, vc.screen())) << what;
    EXPECT_FALSE(vc.screen().cursorVisible()) << what;
  };
  script
      .then([&] {
        shows(title, "title");
        vc.machine.type("t");
      })
      .then([&] {
        shows(menu, "first menu");
        vc.machine.type("2");
      })
      .then([&] {
        shows(instructions, "instructions");
        vc.machine.pressKey(Esc);
      })
      .then([&] {
        shows(menu, "menu after the instructions");
        vc.machine.type("1");
        vc.machine.pressKey(Esc);
      })
      .when([&] { return MenuShown(vc.screen()); },
            [&] {
              // Cell for cell this is the first menu again, but here the bands come from the
              // redrawn frame, not from the title.
              shows(MenuAfterGame(), "menu after a game");
              vc.machine.type("9");
            });

  shell::RunProgram();

  EXPECT_TRUE(script.done());
  ExpectEndedOnAnEmptyScreen();
}

}  // namespace
}  // namespace shell_test

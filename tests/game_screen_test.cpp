/*
 * The drawing functions take no screen argument, so each test first creates the VirtualConsole
 * they draw on, then compares every cell with an expected image.
 */
#include <gtest/gtest.h>

#include "console/virtual_machine.h"
#include "game/game.h"
#include "tests/game_test_player.h"

namespace game_test {
namespace {

TEST(GameScreen, FrameReplacesWhateverWasShownCellByCell) {
  console::VirtualConsole vc;
  Scribble(vc.screen());

  game::DrawGameScreen();

  EXPECT_TRUE(SameScreen(GameFrame(), vc.screen()));
  EXPECT_FALSE(vc.screen().cursorVisible());
  EXPECT_EQ(vc.screen().attribute(), White);
}

TEST(GameScreen, DrawingAgainWipesTheLastGame) {
  console::VirtualConsole vc;
  game::DrawGameScreen();
  const ScreenImage first = ScreenImage::Of(vc.screen());
  Scribble(vc.screen());

  game::DrawGameScreen();

  EXPECT_TRUE(SameScreen(first, vc.screen()));
}

TEST(GameScreen, ClearFeedbackBlanksOnlyTheWordsAreas) {
  console::VirtualConsole vc;
  Scribble(vc.screen());
  // Taken after the scribbling, so cells outside the blanked areas must keep their letters and
  // colours.
  ScreenImage expected = ScreenImage::Of(vc.screen());
  PutClearedFeedback(expected);
  // Scribble leaves colour 7 on 0, already Grey; without this change the attribute check below
  // would pass even if ClearFeedback set no colour.
  vc.screen().setColor(14, 1);

  game::ClearFeedback();

  EXPECT_TRUE(SameScreen(expected, vc.screen()));
  EXPECT_EQ(vc.screen().attribute(), Grey);
  EXPECT_FALSE(vc.screen().cursorVisible());
}

}  // namespace
}  // namespace game_test

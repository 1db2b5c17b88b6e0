// The screens of the program shell.
#pragma once

#include <functional>

namespace shell {

// Draws the title screen and returns after a fresh key; leaves the checker bands up.
void TitleScreen();
// Runs the menu, every game and visit to the instructions; returns after "9".
void MainMenu();
// The same, with "1" playing the game `playGame` plays.
void MainMenu(const std::function<void()>& playGame);
// Explains the game over the menu and returns after Esc.
void ShowInstructions();

}  // namespace shell

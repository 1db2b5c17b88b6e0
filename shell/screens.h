// The screens of the program shell.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vocabulary/word_list.h"

namespace shell {

// Draws the title screen and returns after a fresh key; leaves the checker bands up.
void TitleScreen();
// Runs the menu, every game and visit to the instructions; returns after "9".
void MainMenu();
// The same, with "1" playing the game `playGame` plays, and, where `note` gives one, its
// lines (at most two, split at '\n') under the menu each time the menu is drawn (the day's
// work of --learn, and answers not kept yet).
void MainMenu(const std::function<void()>& playGame, const std::function<std::string()>& note = {});
// Explains the game over the menu and returns after Esc.
void ShowInstructions();
// After a game of --learn played to its end: the pairs missed in it with their right answers, on a
// screen of its own; returns after Esc. Shows nothing when none was missed.
void ShowMissedPairs(const std::vector<vocabulary::WordPair>& missed);

}  // namespace shell

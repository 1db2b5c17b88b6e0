// What the web page needs to know of the program's screen, read from the places where
// the program draws it: which screen shows, and in the game the word, the answer, the
// verdict, the counts and the seconds left. The program itself stays as it is.
#pragma once

#include <string>

#include "console/screen.h"

namespace console {

enum class Showing { other, title, menu, instructions, game, gameOver };

Showing whatShows(const Screen& screen);

// A stretch of a row, as UTF-8 with the spaces around it left off.
std::string textAt(const Screen& screen, int row, int firstColumn, int lastColumn);

}  // namespace console

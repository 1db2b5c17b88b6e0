// Start-up, the main flow and shutdown.
#pragma once

#include <string>

#include "game/game.h"
#include "kit/beep.h"
#include "learning/drill.h"

namespace shell {

// Puts the console into the state every screen assumes: 80x25 colour text, light grey on
// black, cleared, and the random generator seeded from the clock.
void SetupScreen();

// The program's one short tone lives in the kit, as the game sounds it too.
using kit::Beep;

// The whole run, from start-up to the end of the run, on the console in use.
void RunProgram();
// The same, each game asking `words` as `chooser` picks them.
void RunProgram(const game::GameWords& words, game::WordChooser& chooser);
// What the learner is told while `unkept` answers of the run wait to be kept: under the
// menu, and on the page while a game goes on; "" when none wait.
std::string UnkeptNote(int unkept);

// The run the drill asks for: the plain one, or its words as its chooser picks them.
void RunProgram(learning::Drill& drill);

}  // namespace shell

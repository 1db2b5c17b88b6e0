#include "shell/program.h"

#include "console/console.h"
#include "shell/screens.h"
#include "vocabulary/vocabulary.h"

namespace shell {

void SetupScreen() {
  console::setTextMode80x25();
  console::setColor(7, 0);
  console::clearScreen();
  console::randomize(console::secondsSinceMidnight());
}

void RunProgram() {
  SetupScreen();
  TitleScreen();
  vocabulary::LoadVocabulary();
  MainMenu();
  console::setColor(7, 0);
  console::clearScreen();
  console::endProgram();
}

}  // namespace shell

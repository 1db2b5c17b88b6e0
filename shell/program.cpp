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

namespace {

void Run(const std::function<void()>& playGame) {
  SetupScreen();
  TitleScreen();
  vocabulary::LoadVocabulary();
  MainMenu(playGame);
  console::setColor(7, 0);
  console::clearScreen();
  console::endProgram();
}

}  // namespace

void RunProgram() {
  Run([] { game::PlayGame(); });
}

void RunProgram(const game::GameWords& words, game::WordChooser& chooser) {
  Run([&] { game::PlayGame(words, chooser); });
}

void RunProgram(learning::Drill& drill) {
  if (drill.plain()) {
    RunProgram();
  } else {
    RunProgram(drill.words(), drill.chooser());
  }
}

}  // namespace shell

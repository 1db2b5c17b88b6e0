/*
 * Runs one whole session on the console in use. Run prepares the screen, shows the title, loads
 * the vocabulary and then leaves control to MainMenu, which calls playGame for a game and note for
 * the lines under the menu, until the learner leaves. The RunProgram overloads differ just in
 * those two callbacks: the plain game, given words and chooser, or a learning drill with its note
 * and its missed pairs.
 */
#include "shell/program.h"

#include <string>
#include <string_view>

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

// The day's work under the menu, as --learn counts it.
constexpr std::string_view DueText = "Vandaag te herhalen: ";
constexpr std::string_view NewText = ", nieuw: ";
constexpr std::string_view TomorrowText = ", morgen te herhalen: ";

std::string DayWorkLine(const learning::DayWork& work) {
  return std::string(DueText) + std::to_string(work.due) + std::string(NewText) +
         std::to_string(work.newLeft) + std::string(TomorrowText) +
         std::to_string(work.dueTomorrow);
}

// Under it, while answers wait to be kept: told before the next game, so the learner can
// stop and mend the cause (a full disk, another KAVOR stopped with Ctrl+Z).
constexpr std::string_view UnkeptText = "Let op: nog niet bewaard: ";
constexpr std::string_view UnkeptOneText = " antwoord; KAVOR probeert het opnieuw";
constexpr std::string_view UnkeptManyText = " antwoorden; KAVOR probeert het opnieuw";

// dayWork() is dereferenced unchecked, so this is for a learning drill. The line break splits the
// note over the two rows MainMenu has for it.
std::string MenuNote(const learning::Drill& drill) {
  std::string note = DayWorkLine(*drill.dayWork());
  if (const std::string unkept = UnkeptNote(drill.unkeptAnswers()); !unkept.empty()) {
    note += '\n' + unkept;
  }
  return note;
}

void Run(const std::function<void()>& playGame, const std::function<std::string()>& note = {}) {
  SetupScreen();
  // MainMenu does not clear the screen at first: the title's bands stay as its frame, so nothing
  // may clear between the two.
  TitleScreen();
  vocabulary::LoadVocabulary();
  MainMenu(playGame, note);
  console::setColor(7, 0);
  console::clearScreen();
  console::endProgram();
}

}  // namespace

std::string UnkeptNote(int unkept) {
  if (unkept <= 0) return "";
  return std::string(UnkeptText) + std::to_string(unkept) +
         std::string(unkept == 1 ? UnkeptOneText : UnkeptManyText);
}

void RunProgram() {
  Run([] { game::PlayGame(); });
}

void RunProgram(const game::GameWords& words, game::WordChooser& chooser) {
  Run([&] { game::PlayGame(words, chooser); });
}

void RunProgram(learning::Drill& drill) {
  if (drill.plain()) {
    RunProgram();
  } else if (drill.learning()) {
    Run(
        [&] {
          if (game::PlayGame(drill.words(), drill.chooser())) ShowMissedPairs(drill.missed());
        },
        [&] { return MenuNote(drill); });
  } else {
    RunProgram(drill.words(), drill.chooser());
  }
}

}  // namespace shell

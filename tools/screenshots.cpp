// Writes pictures of the program's screens into a folder: kavor_screenshots <folder>.
// With --cells <file> it also writes the title, menu and instructions cell by cell, with
// the word pairs, as JSON: what the web edition's test expects its page to show.
//
// The real program runs on the virtual machine from a fixed time of day, so every run
// draws the same screens; a scripted user takes it from the title through the
// instructions and one whole game back to the end, and the screens are taken on the way.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "console/screen.h"
#include "console/virtual_machine.h"
#include "game/game_layout.h"
#include "shell/program.h"
#include "vga/screen_svg.h"
#include "vocabulary/vocabulary.h"

namespace {

constexpr double StartTime = 14 * 3600.0 + 30 * 60.0;
// A whole run takes under an hour of virtual time; past this the script has lost its way.
constexpr double TimeLimit = 3 * 3600.0;

const std::string Esc = "\x1B";

constexpr int PictureWord = 8;  // the word whose field is taken half typed
constexpr int TypedAhead = 3;   // letters in that field when it is taken
const std::set<int> WrongWords{3, 6, 11, 17, 20, 26, 33, 38, 44, 47};

// The non-blank middle of the left panel's row.
std::string panelText(const console::Screen& screen, int row) {
  return screen.textAt(row, game::layout::PanelFirstColumn, game::layout::PanelLastColumn);
}

std::string capitals(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The translation of the German word shown. A German word may stand in more than one
// pair, so the answer template (first letter, dots, last letter) decides.
std::string translationShown(const console::Screen& screen) {
  const std::string german = panelText(screen, game::layout::GermanRow);
  const std::string answerTemplate = panelText(screen, game::layout::AnswerRow);
  for (int i = 1; i <= vocabulary::WordCount; ++i) {
    const std::string dutch = capitals(vocabulary::DutchWords[i]);
    if (vocabulary::GermanWords[i] == german && dutch.size() == answerTemplate.size() &&
        dutch.front() == answerTemplate.front() && dutch.back() == answerTemplate.back()) {
      return vocabulary::DutchWords[i];
    }
  }
  throw std::runtime_error("no pair for the German word \"" + german + "\" on the screen");
}

struct Pictures {
  std::optional<console::Screen> title, menu, instructions, game, finished;
};

// The user: at each wait it looks at the screen and answers what it sees, a little later
// as a person would.
class ScriptedUser {
 public:
  explicit ScriptedUser(console::VirtualConsole& vc) : vc_(vc) {
    vc.machine.onWait([this] { step(); });
  }

  const Pictures& pictures() const { return pictures_; }

 private:
  enum class Stage { Title, FirstMenu, Instructions, MenuBeforeGame, Game, MenuAfterGame, Done };

  void press(const std::string& key, double after = 0.8) {
    vc_.machine.pressKey(key, vc_.machine.clock() + after);
  }

  void step() {
    const console::Screen& screen = vc_.screen();
    const bool menuShown = screen.shows(9, 34, "HOOFDMENU");
    switch (stage_) {
      case Stage::Title:
        if (screen.shows(10, 39, "KAVOR")) {
          pictures_.title = screen;
          press("x");
          stage_ = Stage::FirstMenu;
        }
        break;
      case Stage::FirstMenu:
        if (menuShown) {
          pictures_.menu = screen;
          press("2");
          stage_ = Stage::Instructions;
        }
        break;
      case Stage::Instructions:
        if (screen.shows(6, 5, "INSTRUKTIES")) {
          pictures_.instructions = screen;
          press(Esc, 2.0);
          stage_ = Stage::MenuBeforeGame;
        }
        break;
      case Stage::MenuBeforeGame:
        if (menuShown) {
          press("1");
          stage_ = Stage::Game;
        }
        break;
      case Stage::Game:
        playGame(screen);
        break;
      case Stage::MenuAfterGame:
        if (menuShown) {
          press("9");
          stage_ = Stage::Done;
        }
        break;
      case Stage::Done:
        break;
    }
  }

  void playGame(const console::Screen& screen) {
    const bool fieldWaiting =
        screen.cursorVisible() && screen.cursorRow() == game::layout::AnswerRow;
    if (!fieldWaiting) {
      inField_ = false;
      if (screen.shows(game::layout::PromptRow, game::layout::PromptColumn, "Druk op ESCAPE")) {
        pictures_.finished = screen;
        press(Esc, 1.5);
        stage_ = Stage::MenuAfterGame;
      }
      return;
    }
    if (inField_) {
      // The half-typed field, once the letters typed ahead are in.
      if (word_ == PictureWord && !pictures_.game && vc_.machine.keysPending() == 0) {
        pictures_.game = screen;
        vc_.machine.type(rest_ + "\r", vc_.machine.clock() + 1.5);
      }
      return;
    }
    inField_ = true;
    ++word_;
    const std::string dutch = translationShown(screen);
    // Think a while, differently for each word, so the countdown shows different times.
    const double thinking = 1.0 + word_ % 5;
    if (WrongWords.contains(word_)) {
      vc_.machine.type("\r", vc_.machine.clock() + thinking);
    } else if (word_ == PictureWord) {
      const std::size_t ahead = std::min<std::size_t>(TypedAhead, dutch.size() - 1);
      for (std::size_t i = 0; i < ahead; ++i) {
        press(dutch.substr(i, 1), thinking + 0.7 * static_cast<double>(i));
      }
      rest_ = dutch.substr(ahead);
    } else {
      vc_.machine.type(dutch + "\r", vc_.machine.clock() + thinking);
    }
  }

  console::VirtualConsole& vc_;
  Pictures pictures_;
  Stage stage_ = Stage::Title;
  int word_ = 0;
  bool inField_ = false;
  std::string rest_;
};

void write(const std::filesystem::path& path, const std::optional<console::Screen>& screen) {
  if (!screen) throw std::runtime_error("the run never showed the screen for " + path.string());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << console::renderSvg(*screen);
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A JSON string of code-page text; the program's texts hold no quotes or backslashes.
std::string jsonText(std::string_view text) {
  std::string json = "\"";
  for (char c : text) json += console::glyphOf(static_cast<std::uint8_t>(c));
  return json + "\"";
}

std::string jsonCells(const std::optional<console::Screen>& screen, std::string_view name) {
  if (!screen) throw std::runtime_error("the run never showed the " + std::string(name));
  std::string json = "[";
  for (int row = 1; row <= console::Rows; ++row) {
    for (int column = 1; column <= console::Columns; ++column) {
      const console::Cell& cell = screen->at(row, column);
      if (json.size() > 1) json += ',';
      json += std::to_string(cell.ch) + ',' + std::to_string(cell.attr);
    }
  }
  return json + "]";
}

void writeCells(const std::filesystem::path& path, const Pictures& pictures) {
  std::string json = "{\"title\":" + jsonCells(pictures.title, "title") +
                     ",\n\"menu\":" + jsonCells(pictures.menu, "menu") +
                     ",\n\"instructions\":" + jsonCells(pictures.instructions, "instructions") +
                     ",\n\"pairs\":[";
  for (int i = 1; i <= vocabulary::WordCount; ++i) {
    json += (i > 1 ? ",\n[" : "[") + jsonText(vocabulary::GermanWords[i]) + "," +
            jsonText(vocabulary::DutchWords[i]) + "]";
  }
  json += "]}\n";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << json;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  const bool withCells = argc == 4 && std::string_view(argv[2]) == "--cells";
  if (argc != 2 && !withCells) {
    std::fprintf(stderr, "usage: %s <output folder> [--cells <file>]\n", argv[0]);
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);

    console::VirtualConsole vc(StartTime);
    vc.machine.setTimeLimit(StartTime + TimeLimit);
    ScriptedUser user(vc);
    shell::RunProgram();

    const Pictures& pictures = user.pictures();
    write(folder / "title.svg", pictures.title);
    write(folder / "menu.svg", pictures.menu);
    write(folder / "instructions.svg", pictures.instructions);
    write(folder / "game.svg", pictures.game);
    write(folder / "finished.svg", pictures.finished);
    if (withCells) writeCells(argv[3], pictures);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kavor_screenshots: %s\n", error.what());
    return 1;
  }
  return 0;
}

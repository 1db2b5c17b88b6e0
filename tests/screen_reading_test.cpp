// The web page's screen reading, on the real program: a scripted learner goes through the
// title, the menu, the instructions and three words of a game on the virtual machine,
// and at every wait the reader is handed the screen, as the web machine hands it each
// frame. What it tells must follow what the program drew.
#include "web/screen_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/virtual_machine.h"
#include "game/game_layout.h"
#include "game/word_chooser.h"
#include "shell/program.h"
#include "shell/screens.h"
#include "vocabulary/vocabulary.h"
#include "web/browser_keys.h"

namespace {

using console::Showing;

const std::string Esc = "\x1B";

std::string utf8(const std::string& cp437) {
  std::string text;
  for (char c : cp437) text += console::glyphOf(static_cast<std::uint8_t>(c));
  return text;
}

std::string capitals(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

struct Word {
  std::string german, dutch;
};

using namespace game::layout;

// The left panel's text on one of its rows.
std::string PanelText(const console::Screen& screen, int row) {
  return console::textAt(screen, row, PanelFirstColumn, PanelLastColumn);
}

// The pair asked: the German word and the answer template.
Word askedWord(const console::Screen& screen) {
  const std::string german = PanelText(screen, GermanRow);
  const std::string answerTemplate = PanelText(screen, AnswerRow);
  for (int i = 1; i <= vocabulary::WordCount; ++i) {
    const std::string dutch = capitals(vocabulary::DutchWords[i]);
    if (utf8(vocabulary::GermanWords[i]) == german && dutch.size() == answerTemplate.size() &&
        dutch.front() == answerTemplate.front() && dutch.back() == answerTemplate.back()) {
      return {german, vocabulary::DutchWords[i]};
    }
  }
  ADD_FAILURE() << "no pair for " << german << " with " << answerTemplate;
  return {};
}

class ReadingTheProgram : public ::testing::Test {
 protected:
  // The plain game's list, whose languages the web edition hands the reader.
  ReadingTheProgram() {
    reader.setLanguages(game::BuiltInWords(vocabulary::Direction::forward).languages);
  }

  // Runs the program to its end; every reading the reader gives is kept, with the screen
  // it came from.
  void run() {
    vc.machine.setTimeLimit(vc.machine.clock() + 3600);
    vc.machine.onWait([this] {
      std::string reading = reader.read(vc.screen());
      if (!reading.empty()) {
        readings.push_back(reading);
        shows.push_back(console::whatShows(vc.screen()));
      }
      act();
    });
    shell::RunProgram();
  }

  void press(const std::string& key) { vc.machine.pressKey(key, vc.machine.clock() + 0.5); }

  // The learner: through the instructions into a game; the first word wrong, the second
  // right, the third left to time out, then Esc in the fourth and 9 in the menu.
  void act() {
    if (vc.machine.keysPending() > 0) return;
    const console::Screen& screen = vc.screen();
    const Showing showing = console::whatShows(screen);
    const bool fieldUp = screen.cursorVisible() && screen.cursorRow() == AnswerRow &&
                         console::textAt(screen, VerdictRow, 1, 80).empty();
    if (showing == Showing::title) {
      press("x");
    } else if (showing == Showing::menu) {
      press(stage == 0 ? "2" : stage == 1 ? "1" : "9");
      if (stage != 1) ++stage;
    } else if (showing == Showing::instructions) {
      press(Esc);
      stage = 1;
    } else if (showing == Showing::gameOver) {
      press(Esc);
      stage = 2;
    } else if (showing == Showing::game && fieldUp && fullGame) {
      // Once a word, while its field still shows the template.
      if (PanelText(screen, AnswerRow).find('.') == std::string::npos) return;
      vc.machine.type(std::string(askedWord(screen).dutch.size(), 'q') + "\r");
    } else if (showing == Showing::game && fieldUp && asked.size() < 4) {
      const std::string german = PanelText(screen, GermanRow);
      if (!asked.empty() && asked.back().german == german && answered == asked.size()) return;
      if (answered == asked.size()) asked.push_back(askedWord(screen));
      const Word& word = asked.back();
      answered = asked.size();
      if (asked.size() == 1) vc.machine.type(std::string(word.dutch.size(), 'q') + "\r");
      if (asked.size() == 2) vc.machine.type(word.dutch + "\r");
      if (asked.size() == 4) {
        vc.machine.pressKey(Esc);
        stage = 2;
      }
    }
  }

  // The readings that announce `text`.
  std::vector<std::string> saying(const std::string& text) const {
    std::vector<std::string> found;
    for (const std::string& reading : readings) {
      const auto say = reading.find("\"say\":");
      if (say != std::string::npos && reading.find(text, say) != std::string::npos) {
        found.push_back(reading);
      }
    }
    return found;
  }

  console::VirtualConsole vc;
  console::ScreenReader reader;
  std::vector<std::string> readings;
  std::vector<Showing> shows;
  std::vector<Word> asked;
  std::size_t answered = 0;
  int stage = 0;
  bool fullGame = false;  // every word answered wrong, to the end of the game
};

TEST_F(ReadingTheProgram, TellsEveryScreenAndWhatHappensInTheGame) {
  run();
  ASSERT_EQ(asked.size(), 4u);

  // Each screen's text, once as it comes up.
  EXPECT_EQ(saying("Druk op een willekeurige toets").size(), 1u);
  EXPECT_EQ(saying("HOOFDMENU. 1. Kavor woordenspel spelen. 2. Instrukties. 9. Einde programma. "
                   "Maak Uw keuze")
                .size(),
            3u);
  EXPECT_EQ(saying("U heeft per woord maximaal 45 seconden bedenktijd.").size(), 1u);
  // Rows that break a sentence for the screen's width are read as the one sentence; a row
  // without a stop of its own gets one, and none gets two.
  EXPECT_EQ(saying("waarvan de eerste en de laatste letter reeds zijn ingevuld. Bovendien").size(),
            1u);
  const std::string instructions =
      "\"lines\":[\"KAVOR Leerhuis Taaltrainingen\",\"INSTRUKTIES\",\"Met dit programma kunt U, "
      "in spelvorm, Uw woordenschat in de kavore taal testen of uitbreiden.\"";
  EXPECT_TRUE(std::ranges::any_of(readings, [&](const std::string& reading) {
    return reading.find(instructions) != std::string::npos;
  }));
  EXPECT_EQ(saying("INSTRUKTIES. Met dit").size(), 1u);
  EXPECT_EQ(saying("Maak Uw keuze.").size(), 3u);
  for (const std::string& reading : readings) {
    const auto say = reading.find("\"say\":");
    if (say != std::string::npos) {
      EXPECT_EQ(reading.find("..", say), std::string::npos) << reading;
    }
  }

  // Each word as it is asked: in German, with its letters.
  for (std::size_t i = 0; i < asked.size(); ++i) {
    const std::string& dutch = capitals(asked[i].dutch);
    const std::string told = "[\"Woord " + std::to_string(i + 1) + ": \"],[\"" + asked[i].german +
                             "\",\"de\"],[\". In het Nederlands " + std::to_string(dutch.size()) +
                             " letters, van " + dutch.front() + " tot " + dutch.back() + ".\"]";
    EXPECT_EQ(saying(told).size(), 1u) << told;
  }
  // The verdicts, with the right word where the answer was not it.
  EXPECT_EQ(saying("Fout. Het goede woord is " + capitals(asked[0].dutch) + ".").size(), 1u);
  EXPECT_EQ(saying("\"Goed.\"").size(), 1u);
  EXPECT_EQ(saying("Tijd is om. Het goede woord is " + capitals(asked[2].dutch) + ".").size(), 1u);
  // The countdown: a few of its seconds, once each, in the word that ran out.
  for (int seconds : {30, 15, 10, 5}) {
    EXPECT_EQ(saying("Nog " + std::to_string(seconds) + " seconden.").size(), 1u) << seconds;
  }
  EXPECT_TRUE(saying("Nog 29 seconden.").empty());
  EXPECT_TRUE(saying("Nog 45 seconden.").empty());
  // The statistics, as the boxes show them after the third word.
  EXPECT_FALSE(saying("Tijd is om").empty());
  const std::string afterThird = saying("Tijd is om").front();
  EXPECT_NE(afterThird.find("\"statistics\":\"3 woorden gehad, 1 goed, 2 fout, 33 procent goed.\""),
            std::string::npos)
      << afterThird;
  // The time left, for the page to tell when asked: while the field is up.
  EXPECT_NE(saying("Woord 1: ").front().find("\"time\":\"Nog 45 seconden.\""), std::string::npos);
  EXPECT_NE(saying("Nog 10 seconden.").front().find("\"time\":\"Nog 10 seconden.\""),
            std::string::npos);
  EXPECT_NE(afterThird.find("\"label\":\"Antwoord, " + std::to_string(asked[2].dutch.size()) +
                            " letters\""),
            std::string::npos);
}

TEST_F(ReadingTheProgram, TellsTheEndOfAGameWithItsStatistics) {
  fullGame = true;
  run();
  EXPECT_EQ(saying("Woord 50: ").size(), 1u);
  // The closing screen still shows the last word, and so does its mirror.
  const auto closing = std::find(shows.begin(), shows.end(), Showing::gameOver);
  ASSERT_NE(closing, shows.end());
  const std::string& closingReading = readings[closing - shows.begin()];
  EXPECT_NE(closingReading.find("\"word\":[[\"Woord 50: \"]"), std::string::npos) << closingReading;
  EXPECT_TRUE(std::ranges::none_of(readings, [](const std::string& reading) {
    return reading.find("Woord 51") != std::string::npos;
  }));
  EXPECT_EQ(saying("Het spel is uit. 50 woorden gehad, 0 goed, 50 fout, 0 procent goed. Druk op "
                   "Escape.")
                .size(),
            1u);
  EXPECT_NE(std::find(shows.begin(), shows.end(), Showing::gameOver), shows.end());
}

// One word of a game of one pair, the reader told the list's languages: the reading of
// the word as it is asked.
std::string FirstWordReading(const vocabulary::WordPair& pair,
                             const std::array<std::string, 2>& languages) {
  console::VirtualConsole vc;
  console::ScreenReader reader;
  reader.setLanguages(languages);
  std::string asked;
  vc.machine.setTimeLimit(vc.machine.clock() + 3600);
  vc.machine.onWait([&] {
    const std::string reading = reader.read(vc.screen());
    if (asked.empty() && reading.find("\"say\":[[\"Woord 1: ") != std::string::npos) {
      asked = reading;
    }
    if (vc.machine.keysPending() > 0) return;
    const Showing showing = console::whatShows(vc.screen());
    if (showing == Showing::title) vc.machine.pressKey("x");
    if (showing == Showing::menu) vc.machine.pressKey(asked.empty() ? "1" : "9");
    if (showing == Showing::game && !asked.empty()) vc.machine.pressKey(Esc);
  });
  game::UniformChooser chooser;
  shell::RunProgram(game::OwnWords({pair}, languages), chooser);
  return asked;
}

TEST(ReadingAWord, MarksTheShownWordsLanguageAndNamesTheAnswers) {
  const struct {
    vocabulary::WordPair pair;
    std::array<std::string, 2> languages;
    std::string word, told, label;
  } cases[] = {
      {{"Hund", "hond"},
       {"de", "nl"},
       R"(["Hund","de"])",
       ". In het Nederlands 4 letters, van H tot D.",
       "Antwoord, 4 letters"},
      // Reversed: the Dutch word shown, the German answer.
      {{"gek", "verrueckt"},
       {"nl", "de"},
       R"(["gek","nl"])",
       ". In het Duits 9 letters, van V tot T.",
       "Antwoord, 9 letters"},
      {{"Hund", "dog"},
       {"de-AT", "en-GB"},
       R"(["Hund","de-AT"])",
       ". In het Engels 3 letters, van D tot G.",
       "Antwoord, 3 letters"},
      // An own list that names no languages: none marked, none named.
      {{"bear", "beer"},
       {"", ""},
       R"(["bear"])",
       ". Het antwoord heeft 4 letters, van B tot R.",
       "Antwoord, 4 letters"},
      {{"Bar", "beer"},
       {"xx", "yy"},
       R"(["Bar","xx"])",
       ". Het antwoord heeft 4 letters, van B tot R.",
       "Antwoord, 4 letters"},
      // A space is no letter: the words are counted instead.
      {{"guten Abend", "goede avond"},
       {"de", "nl"},
       R"(["guten Abend","de"])",
       ". In het Nederlands twee woorden en 10 letters, van G tot D.",
       "Antwoord, twee woorden, 10 letters"},
      {{"ab cd ef gh ij", "a b c d e f"},
       {"", ""},
       R"(["ab cd ef gh ij"])",
       ". Het antwoord heeft 6 woorden en 6 letters, van A tot F.",
       "Antwoord, 6 woorden, 6 letters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pair.answer);
    const std::string reading = FirstWordReading(c.pair, c.languages);
    EXPECT_NE(reading.find(R"("word":[["Woord 1: "],)" + c.word + ",[\"" + c.told + "\"]]"),
              std::string::npos)
        << reading;
    EXPECT_NE(reading.find("\"label\":\"" + c.label + "\""), std::string::npos) << reading;
  }
}

// Insert turns the answer field's insert mode on in the reading, only in the field, and
// each new word's field begins without it.
TEST(ReadingAWord, FollowsTheFieldsInsertModeUntilTheNextWord) {
  console::VirtualConsole vc;
  console::ScreenReader reader;
  std::vector<std::string> readings;
  int word = 0;
  vc.machine.setTimeLimit(vc.machine.clock() + 3600);
  vc.machine.onWait([&] {
    const std::string reading = reader.read(vc.screen());
    if (!reading.empty()) readings.push_back(reading);
    if (vc.machine.keysPending() > 0) return;
    const console::Screen& screen = vc.screen();
    const Showing showing = console::whatShows(screen);
    const bool fieldUp = showing == Showing::game && screen.cursorVisible() &&
                         screen.cursorRow() == AnswerRow &&
                         console::textAt(screen, VerdictRow, 1, 80).empty();
    if (showing == Showing::title) {
      reader.keyTaken("Insert", 0);  // not in a field: nothing to turn on
      vc.machine.pressKey("x");
    } else if (showing == Showing::menu) {
      vc.machine.pressKey(word == 0 ? "1" : "9");
    } else if (fieldUp && reading.find("\"say\":[[\"Woord ") != std::string::npos) {
      ++word;
      if (word == 1) {
        reader.keyTaken("Insert", console::modifier::meta);  // a chord is no Insert
        reader.keyTaken("Insert", 0);
        vc.machine.type("q\r");
      } else {
        vc.machine.pressKey(Esc);
      }
    }
  });
  shell::RunProgram();
  ASSERT_EQ(word, 2);
  const auto with = [&](const std::string& text) {
    return std::ranges::count_if(
        readings, [&](const std::string& r) { return r.find(text) != std::string::npos; });
  };
  EXPECT_GT(with("\"insert\":true"), 0);
  for (const std::string& reading : readings) {
    if (reading.find("\"screen\":\"game\"") == std::string::npos) {
      EXPECT_NE(reading.find("\"insert\":false"), std::string::npos) << reading;
    }
    if (reading.find("\"say\":[[\"Woord 2: ") != std::string::npos) {
      EXPECT_NE(reading.find("\"insert\":false"), std::string::npos) << reading;
    }
    if (reading.find("\"say\":[[\"Woord 1: ") != std::string::npos) {
      EXPECT_NE(reading.find("\"insert\":false"), std::string::npos) << reading;
    }
  }
}

TEST_F(ReadingTheProgram, TellsNothingNewWhenNothingChanged) {
  vc.console.setTextMode80x25();
  vc.screen().print("KAVOR");
  EXPECT_FALSE(reader.read(vc.screen()).empty());
  EXPECT_EQ(reader.read(vc.screen()), "");
  vc.screen().print("!");
  EXPECT_NE(reader.read(vc.screen()).find("\"lines\":[\"KAVOR!\"]"), std::string::npos);
}

// After a game in learn mode: each missed pair told with its right answer, the ones that
// do not fit counted, and the way back; on a short list and on one too long for the rows.
TEST(ReadingTheMissedPairs, TellsEachPairWithItsAnswer) {
  struct Case {
    std::size_t pairs;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases{
      {2,
       {"GEMIST IN DIT SPEL, MET HET GOEDE ANTWOORD", "Wort 1: woord 1", "Wort 2: woord 2",
        "Esc. Terug naar hoofdmenu"}},
      {15, {}},
  };
  for (const Case& c : cases) {
    console::VirtualConsole vc;
    vc.console.setTextMode80x25();
    std::vector<vocabulary::WordPair> missed;
    for (std::size_t i = 1; i <= c.pairs; ++i) {
      missed.push_back({"Wort " + std::to_string(i), "woord " + std::to_string(i)});
    }
    console::ScreenReader reader;
    std::string reading;
    vc.machine.setTimeLimit(vc.machine.clock() + 60);
    vc.machine.onWait([&] {
      if (reading.empty()) reading = reader.read(vc.screen());
      if (vc.machine.keysPending() == 0) vc.machine.pressKey(Esc);
    });
    shell::ShowMissedPairs(missed);
    SCOPED_TRACE(c.pairs);
    EXPECT_NE(reading.find("\"screen\":\"missed\""), std::string::npos) << reading;
    EXPECT_NE(reading.find("\"label\":\"Escape: terug naar het hoofdmenu\""), std::string::npos)
        << reading;
    EXPECT_NE(reading.find("\"say\":[[\"GEMIST IN DIT SPEL, MET HET GOEDE ANTWOORD. Wort 1: "
                           "woord 1."),
              std::string::npos)
        << reading;
    if (!c.lines.empty()) {
      std::string lines = "\"lines\":[";
      for (std::size_t i = 0; i < c.lines.size(); ++i) {
        lines += (i ? ",\"" : "\"") + c.lines[i] + "\"";
      }
      EXPECT_NE(reading.find(lines + "]"), std::string::npos) << reading;
    } else {
      // Twelve rows of pairs, and the last row of the list says how many more there are.
      EXPECT_NE(reading.find("\"Wort 12: woord 12\",\"... en nog 3\",\"Esc. Terug"),
                std::string::npos)
          << reading;
      EXPECT_EQ(reading.find("Wort 13"), std::string::npos) << reading;
    }
  }
}

}  // namespace

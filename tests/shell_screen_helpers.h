// For the shell's tests: expected screens built from the screens' layout tables, a
// cell-by-cell comparison that names the differing cells, and scripted waits.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/screen.h"
#include "console/virtual_machine.h"
#include "kit/publisher_notice.h"
#include "tests/screen_image.h"

namespace shell_test {

using console::attributeOf;
using console::Cell;

using screen_test::Describe;
using screen_test::Esc;
using screen_test::Grey;
using screen_test::LightRed;
using screen_test::SameScreen;
using screen_test::ScreenImage;
using screen_test::White;
using screen_test::YellowOnBlue;

// A screen in which every cell differs from anything the shell draws, so that a stray
// write or a clearing shows up in the comparison.
inline ScreenImage Scribbles() {
  ScreenImage image;
  for (int row = 1; row <= console::Rows; ++row) {
    for (int column = 1; column <= console::Columns; ++column) {
      image.at(row, column) = Cell{static_cast<std::uint8_t>('a' + (row + column) % 26),
                                   attributeOf((row + 2 * column) % 16, (row + column) % 8)};
    }
  }
  return image;
}

// Writes the image through the console operations, as a program would.
inline void Show(const ScreenImage& image) {
  for (int row = 1; row <= console::Rows; ++row) {
    for (int column = 1; column <= console::Columns; ++column) {
      const Cell& cell = image.at(row, column);
      console::setColor(console::foregroundOf(cell.attr), console::backgroundOf(cell.attr));
      console::locate(row, column, true);
      console::print(std::string(1, static_cast<char>(cell.ch)));
    }
  }
  console::setColor(7, 0);
  console::locate(1, 1, true);
}

// ---- The layouts, from the screens' tables. ----

inline void PutCheckerLine(ScreenImage& image, int row, bool lineA) {
  for (int column = 1; column <= 79; ++column) {
    const bool block = (column % 2 == 1) == lineA;
    image.at(row, column) = Cell{static_cast<std::uint8_t>(block ? 0xB2 : ' '), LightRed};
  }
}

inline void PutCheckerBands(ScreenImage& image) {
  for (int top : {2, 21}) {
    PutCheckerLine(image, top, true);
    PutCheckerLine(image, top + 1, false);
    PutCheckerLine(image, top + 2, true);
  }
}

inline void PaintTitle(ScreenImage& image) {
  static_assert(kit::PublisherNotice.first.size() == 8 && kit::PublisherNotice.second.size() == 14,
                "the title layout places notice texts of 8 and 14 characters");
  PutCheckerBands(image);
  for (int row = 8; row <= 17; ++row) {
    image.fill(row, 15, 51, YellowOnBlue);
    image.at(row, 15).ch = 0xBA;
    image.at(row, 65).ch = 0xBA;
  }
  for (int row : {8, 17}) image.fill(row, 16, 49, YellowOnBlue, 0xCD);
  image.at(8, 15).ch = 0xC9;
  image.at(8, 65).ch = 0xBB;
  image.at(17, 15).ch = 0xC8;
  image.at(17, 65).ch = 0xBC;
  image.put(10, 39, "KAVOR", YellowOnBlue, 43);
  image.put(12, 37, kit::PublisherNotice.first, YellowOnBlue, 44);
  image.put(13, 34, kit::PublisherNotice.second, YellowOnBlue, 47);
  image.put(15, 26, "Druk op een willekeurige toets", YellowOnBlue, 55);
}

inline void PutMenuHeader(ScreenImage& image) {
  image.put(1, 1, "KAVOR", Grey, 5);
  image.fill(1, 6, 50, Grey);
  image.put(1, 56, kit::PublisherNoticeLine(), Grey, 79);
}

// The menu's own pass; on the first one it stands over the title screen.
inline void PaintMenu(ScreenImage& image) {
  PutMenuHeader(image);
  for (int row = 5; row <= 20; ++row) image.fill(row, 1, 79, White);
  image.fill(24, 2, 78, White);
  image.put(9, 34, "HOOFDMENU", White, 42);
  image.put(12, 28, "1. Kavor woordenspel spelen", White, 54);
  image.put(13, 28, "2. Instrukties", White, 41);
  image.put(14, 28, "9. Einde programma", White, 45);
  image.put(17, 32, "Maak Uw keuze", White, 44);
}

// The menu after a game: the frame redrawn on a cleared screen, then the pass.
inline ScreenImage MenuAfterGame() {
  ScreenImage image;
  PutMenuHeader(image);
  PutCheckerBands(image);
  PaintMenu(image);
  return image;
}

inline void PaintInstructions(ScreenImage& image) {
  image.put(24, 2, "Esc. ", White, 6);
  image.put(24, 7, "Terug naar hoofdmenu", Grey, 26);
  for (int row = 5; row <= 20; ++row) image.fill(row, 1, 79, White);
  struct Line {
    int row;
    std::string_view text;
    int lastColumn;
  };
  static constexpr Line Lines[] = {
      {6, "INSTRUKTIES", 15},
      {8, "Met dit programma kunt U, in spelvorm, Uw woordenschat in de kavore", 71},
      {9, "taal testen of uitbreiden.", 30},
      {10, "In dit programma krijgt U achtereenvolgens 50 kavore woorden te zien.", 73},
      {11, "Bij elk woord moet U de nederlandse vertaling intikken.", 59},
      {12, "De vertaling bestaat altijd uit \x82\x82n woord, waarvan de eerste en de", 70},
      {13, "laatste letter reeds zijn ingevuld.", 39},
      {14, "Bovendien kunt U zien uit hoeveel letters dit woord moet bestaan.", 69},
      {15, "Een nederlandse IJ wordt ingevuld als een dubbele letter (dus I + J).", 73},
      {16, "U heeft per woord maximaal 45 seconden bedenktijd.", 54},
      {17, "Een balk onder in het beeld geeft schematisch het percentage goede", 70},
      {18, "antwoorden weer.", 20},
      {19, "U kunt het spel tussentijds afbreken met ESCAPE.", 52},
  };
  for (const Line& line : Lines) image.put(line.row, 5, line.text, White, line.lastColumn);
}

// True while the menu's texts are up, whatever else is on the screen.
inline bool MenuShown(const console::Screen& screen) {
  const auto textAt = [&](int row, int column, std::string_view text) {
    for (char c : text) {
      if (screen.at(row, column++) != Cell{static_cast<std::uint8_t>(c), White}) return false;
    }
    return true;
  };
  return textAt(9, 34, "HOOFDMENU") && textAt(17, 32, "Maak Uw keuze");
}

// ---- Tones ----

// Passes when the tone log holds exactly `count` tones, each a Beep (100 Hz, 2 ticks).
inline ::testing::AssertionResult OnlyBeeps(const console::VirtualMachine& machine, int count) {
  const auto& log = machine.toneLog();
  bool allBeeps = true;
  std::ostringstream tones;
  for (const console::ScheduledTone& t : log) {
    allBeeps = allBeeps && t.tone.frequency == 100 && t.tone.ticks == 2;
    tones << "\n  " << t.tone.frequency << " Hz, " << t.tone.ticks << " ticks at " << t.start;
  }
  if (allBeeps && static_cast<int>(log.size()) == count) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << count << " beeps, the tone log holds "
                                       << log.size() << ":" << tones.str();
}

// ---- Scripted waits ----

// Actions for the program's waits, in order: each runs at the first wait at which its
// condition holds (by default the next wait). Once all have run, the waits just let the
// clock go on, up to the machine's time limit.
class WaitScript {
 public:
  explicit WaitScript(console::VirtualMachine& machine) {
    machine.onWait([this] {
      ++waits_;
      if (next_ < steps_.size() && steps_[next_].ready()) steps_[next_++].act();
    });
  }
  WaitScript(const WaitScript&) = delete;
  WaitScript& operator=(const WaitScript&) = delete;

  WaitScript& then(std::function<void()> act) {
    return when([] { return true; }, std::move(act));
  }
  WaitScript& when(std::function<bool()> ready, std::function<void()> act) {
    steps_.push_back(Step{std::move(ready), std::move(act)});
    return *this;
  }

  bool done() const { return next_ == steps_.size(); }
  int waits() const { return waits_; }

 private:
  struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
  };
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  int waits_ = 0;
};

}  // namespace shell_test

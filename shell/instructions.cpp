#include <array>
#include <string>
#include <string_view>

#include "console/console.h"
#include "kit/screen_lines.h"
#include "shell/program.h"
#include "shell/screens.h"

namespace shell {
namespace {

using kit::LineWidth;
using kit::ScreenLine;

constexpr std::string_view EscKey = "\x1B";

// Bright white on black. The two e-acutes of row 12 are code-page-437 byte 0x82.
constexpr std::array<ScreenLine, 13> InstructionTexts{{
    {6, 5, "INSTRUKTIES"},
    {8, 5, "Met dit programma kunt U, in spelvorm, Uw woordenschat in de kavore"},
    {9, 5, "taal testen of uitbreiden."},
    {10, 5, "In dit programma krijgt U achtereenvolgens 50 kavore woorden te zien."},
    {11, 5, "Bij elk woord moet U de nederlandse vertaling intikken."},
    {12, 5, "De vertaling bestaat altijd uit \x82\x82n woord, waarvan de eerste en de"},
    {13, 5, "laatste letter reeds zijn ingevuld."},
    {14, 5, "Bovendien kunt U zien uit hoeveel letters dit woord moet bestaan."},
    {15, 5, "Een nederlandse IJ wordt ingevuld als een dubbele letter (dus I + J)."},
    {16, 5, "U heeft per woord maximaal 45 seconden bedenktijd."},
    {17, 5, "Een balk onder in het beeld geeft schematisch het percentage goede"},
    {18, 5, "antwoorden weer."},
    {19, 5, "U kunt het spel tussentijds afbreken met ESCAPE."},
}};

}  // namespace

void ShowInstructions() {
  console::setColor(15, 0);
  console::locate(24, 2, false);
  console::print("Esc. ");
  console::setColor(7, 0);
  console::print("Terug naar hoofdmenu");

  // Only rows 5-20 are blanked: the menu's header and bands stay around the text.
  console::setColor(15, 0);
  const std::string blankLine(LineWidth, ' ');
  for (int row = 5; row <= 20; ++row) {
    console::locate(row, 1, false);
    console::print(blankLine);
  }
  kit::DrawLines(InstructionTexts);

  // No discarding first: keys typed after the menu choice count here, in order.
  for (;;) {
    const std::string key = console::readKey();
    if (key == EscKey) return;
    if (!key.empty()) Beep();
  }
}

}  // namespace shell

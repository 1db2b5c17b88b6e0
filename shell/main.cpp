// KAVOR: a vocabulary drill, German to Dutch, for one learner at a text terminal.
#include <clocale>
#include <cstdio>
#include <exception>

#include "console/console.h"
#include "console/terminal.h"
#include "shell/program.h"

int main() {
  std::setlocale(LC_ALL, "");
  console::TerminalMachine terminal;
  console::Console screen(terminal);
  console::UseConsole use(screen);
  try {
    shell::RunProgram();
  } catch (const std::exception& error) {
    // The terminal first, then the message, so the message stays readable.
    terminal.finish();
    std::fprintf(stderr, "kavor: %s\n", error.what());
    return 1;
  }
  return 0;
}

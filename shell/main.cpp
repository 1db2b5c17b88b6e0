// KAVOR: a vocabulary drill, German to Dutch, for one learner at a text terminal.
#include <clocale>
#include <cstdio>
#include <exception>

#include "console/console.h"
#include "shell/program.h"
#include "sound/audio_device.h"
#include "terminal/terminal_machine.h"

int main() {
  std::setlocale(LC_ALL, "");
  // One tone queue for the whole run; it opens the sound device with the first tone.
  console::RenderedToneQueue speaker(console::openAudioDevice);
  console::TerminalMachine terminal(speaker);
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

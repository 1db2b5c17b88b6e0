// KAVOR: a vocabulary drill, German to Dutch, for one learner at a text terminal.
#include <signal.h>

#include <clocale>
#include <cstdio>
#include <exception>

#include "console/console.h"
#include "shell/program.h"
#include "sound/audio_device.h"
#include "terminal/terminal_machine.h"

int main() {
  std::setlocale(LC_ALL, "");
  // One tone queue for the whole run; its sound device comes once the first frame is out.
  console::RenderedToneQueue speaker;
  console::TerminalMachine terminal(speaker, [&speaker] {
    // Sound is optional: where it cannot start (no thread to spare, no memory) the run goes
    // on without it, with the bell for its tones. A device that fails half-way may leave
    // this thread's signals blocked, which would leave the program deaf to them.
    sigset_t signals;
    pthread_sigmask(SIG_SETMASK, nullptr, &signals);
    try {
      speaker.attach(console::openAudioDevice());
    } catch (const std::exception&) {
      pthread_sigmask(SIG_SETMASK, &signals, nullptr);
    }
  });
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

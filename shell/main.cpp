// KAVOR: a vocabulary drill, German to Dutch, for one learner at a text terminal.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "console/console.h"
#include "shell/program.h"
#include "sound/audio_device.h"
#include "terminal/terminal_machine.h"

namespace {

const std::string Usage = "Usage: kavor [--help | --version]\n";

// Text from outside (an argument, TERM) as a message may show it: control characters as
// visible escapes, so that none of them acts on the terminal.
std::string visible(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0x1b) {
      shown += "\\e";
    } else if (byte < 0x20 || byte == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      shown += escape;
    } else {
      shown += c;
    }
  }
  return shown;
}

// An answer on standard output; one that cannot be written (a full disk, a closed pipe)
// is an error.
int answer(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    std::fputs("kavor: cannot write to standard output\n", stderr);
    return 1;
  }
  return 0;
}

// The command line: nothing starts the drill; --help and --version answer and end; anything
// else is refused. Returns the exit status, or -1 to go on and play.
int handleArguments(int argc, char** argv) {
  if (argc < 2) return -1;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    return answer(Usage +
                  "\nA German-to-Dutch vocabulary drill for a text terminal of at least 80x25.\n"
                  "Without arguments it starts the full-screen drill.\n\n"
                  "  --help     show this help and exit\n"
                  "  --version  show the version and exit\n\n"
                  "See kavor(6) for how to play.\n");
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    return answer("kavor " KAVOR_VERSION "\n");
  }
  if (argc > 2) {
    std::fprintf(stderr, "kavor: too many arguments\n%s", Usage.c_str());
  } else {
    std::fprintf(stderr, "kavor: unknown argument '%s'\n%s", visible(argv[1]).c_str(),
                 Usage.c_str());
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int status = handleArguments(argc, argv); status >= 0) return status;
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
    std::fprintf(stderr, "kavor: %s\n", visible(error.what()).c_str());
    return 1;
  }
  return 0;
}

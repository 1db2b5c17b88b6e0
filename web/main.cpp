// KAVOR in a web browser: the program as it is, on the page's screen, keys and sound.
#include <exception>

#include "console/console.h"
#include "shell/program.h"
#include "web/web_machine.h"

int main() {
  console::WebMachine page;
  console::Console screen(page);
  console::UseConsole use(screen);
  try {
    shell::RunProgram();
  } catch (const std::exception& error) {
    page.fail(error.what());
    return 1;
  }
  return 0;
}

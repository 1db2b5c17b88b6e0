// KAVOR in a web browser: the program as it is, on the page's screen, keys and sound.
#include <emscripten/emscripten.h>

#include <exception>

#include "console/console.h"
#include "shell/program.h"
#include "web/browser_keys.h"
#include "web/web_machine.h"

// The page asks this of every key event, at once, to leave the browser what is its own.
extern "C" EMSCRIPTEN_KEEPALIVE int kavor_takes_key(const char* key, int held) {
  return console::browserKey(key, held).empty() ? 0 : 1;
}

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

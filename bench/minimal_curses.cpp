// The yardstick for start-up: a curses program that only opens and closes the screen.
#include <curses.h>

#include <clocale>

int main() {
  std::setlocale(LC_ALL, "");
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (!screen) return 1;
  mvaddstr(0, 0, "ready");
  refresh();
  endwin();
  delscreen(screen);
  return 0;
}

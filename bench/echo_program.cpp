// The yardstick for key latency: echoes each byte it reads on the terminal at once.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

int main() {
  termios modes{};
  tcgetattr(STDIN_FILENO, &modes);
  cfmakeraw(&modes);
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  if (write(STDOUT_FILENO, "ready", 5) != 5) return 1;
  char byte;
  while (read(STDIN_FILENO, &byte, 1) == 1 && byte != 'q') {
    if (write(STDOUT_FILENO, &byte, 1) != 1) return 1;
  }
  return 0;
}

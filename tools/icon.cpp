// Draws KAVOR's one icon from the program's own title screen: the title runs on the virtual
// machine, and its picture is cut to a square around the name. Run at build time, also
// under node in the web build: kavor_icon <icon.svg>. The install rules, the page's
// favicon and the site's icon are this file.
#include <cstdio>
#include <exception>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "console/virtual_machine.h"
#include "shell/screens.h"
#include "vga/screen_svg.h"
#include "vga/vga.h"

namespace {

// Rows 8-12 around "KAVOR" (row 10, columns 39-43), in a square nine cells wide less a
// pixel: the box's top edge, the name and the publisher's first line, yellow on blue.
constexpr int FirstColumn = 37, FirstRow = 8, Cells = 9;

bool showsName(const console::Screen& screen) {
  return screen.shows(10, 39, "KAVOR");
}

// The picture with its root cut to the square: the same drawing, seen through a window.
std::string squareAroundName(std::string svg) {
  using console::vga::CellHeight;
  using console::vga::CellWidth;
  const int size = Cells * CellWidth - 1;  // five rows are 80 pixels high
  const int x = (FirstColumn - 1) * CellWidth;
  const int y = (FirstRow - 1) * CellHeight;
  const std::string root = "width=\"720\" height=\"400\" viewBox=\"0 0 720 400\"";
  const auto at = svg.find(root);
  if (at == std::string::npos) throw std::runtime_error("the picture has no 720x400 root");
  svg.replace(at, root.size(),
              "width=\"512\" height=\"512\" viewBox=\"" + std::to_string(x) + " " +
                  std::to_string(y) + " " + std::to_string(size) + " " + std::to_string(size) +
                  "\"");
  return svg;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kavor_icon <icon.svg>\n");
    return 2;
  }
  try {
    console::VirtualConsole vc;
    std::optional<console::Screen> title;
    vc.machine.setTimeLimit(vc.machine.clock() + 60);
    vc.machine.onWait([&] {
      if (!title && showsName(vc.screen())) {
        title = vc.screen();
        vc.machine.pressKey("x");
      }
    });
    vc.console.setTextMode80x25();
    shell::TitleScreen();
    if (!title) throw std::runtime_error("the title screen never showed the name");
    std::ofstream out(argv[1], std::ios::binary);
    out << squareAroundName(console::renderSvg(*title));
    if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kavor_icon: %s\n", error.what());
    return 1;
  }
  return 0;
}

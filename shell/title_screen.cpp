#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "console/console.h"
#include "shell/checker_lines.h"
#include "shell/publisher_notice.h"
#include "shell/screens.h"

namespace shell {
namespace {

constexpr std::size_t BoxWidth = 51;
constexpr std::size_t BoxInside = BoxWidth - 2;
using BoxRow = std::array<char, BoxWidth>;

// A top or bottom edge: corner, double bars, corner.
constexpr BoxRow Edge(char left, char right) {
  BoxRow row{};
  row.fill('\xCD');
  row.front() = left;
  row.back() = right;
  return row;
}

// The publisher's texts are set elsewhere, so any width must fit: centred between the
// side bars, the odd space on the left, cut off at the right if too long.
constexpr BoxRow Centred(std::string_view text) {
  BoxRow row{};
  row.fill(' ');
  row.front() = '\xBA';
  row.back() = '\xBA';
  const std::size_t width = std::min(text.size(), BoxInside);
  const std::size_t before = (BoxInside - width + 1) / 2;
  std::copy_n(text.begin(), width, row.begin() + 1 + before);
  return row;
}

constexpr std::string_view View(const BoxRow& row) {
  return {row.data(), row.size()};
}

constexpr BoxRow BoxTop = Edge('\xC9', '\xBB');
constexpr BoxRow BoxBottom = Edge('\xC8', '\xBC');
constexpr BoxRow NoticeFirst = Centred(PublisherNotice.first);
constexpr BoxRow NoticeSecond = Centred(PublisherNotice.second);

// Yellow on blue, spaces included, so the box shows as a blue panel.
constexpr std::array<ScreenLine, 10> TitleBox{{
    {8, 15, View(BoxTop)},
    {9, 15, "\xBA                                                 \xBA"},
    {10, 15, "\xBA                       KAVOR                     \xBA"},
    {11, 15, "\xBA                                                 \xBA"},
    {12, 15, View(NoticeFirst)},
    {13, 15, View(NoticeSecond)},
    {14, 15, "\xBA                                                 \xBA"},
    {15, 15, "\xBA          Druk op een willekeurige toets         \xBA"},
    {16, 15, "\xBA                                                 \xBA"},
    {17, 15, View(BoxBottom)},
}};
static_assert(std::ranges::all_of(TitleBox,
                                  [](const ScreenLine& line) {
                                    return line.text.size() == BoxWidth;
                                  }),
              "every box row spans columns 15-65");

}  // namespace

void TitleScreen() {
  console::setColor(12, 0);
  DrawLines(TopCheckerBand);
  console::setColor(14, 1);
  DrawLines(TitleBox);
  console::setColor(12, 0);
  DrawLines(BottomCheckerBand);
  console::setColor(7, 0);

  // Keys typed during start-up are not the learner's answer to this screen.
  while (!console::readKey().empty()) {
  }
  while (console::readKey().empty()) {
  }
}

}  // namespace shell

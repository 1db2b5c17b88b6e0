#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "console/console.h"
#include "kit/checker_bands.h"
#include "kit/publisher_notice.h"
#include "kit/screen_lines.h"
#include "shell/screens.h"

namespace shell {
namespace {

using kit::PublisherNotice;
using kit::ScreenLine;

constexpr std::size_t BoxWidth = 51;
constexpr std::size_t BoxInside = BoxWidth - 2;
using BoxRow = std::array<char, BoxWidth>;

// The publisher's texts are set elsewhere, so any width must fit: centred between the
// side bars, the odd space on the left, cut off at the right if too long.
constexpr BoxRow Centred(std::string_view text) {
  BoxRow row = kit::Inside<BoxWidth>();
  const std::size_t width = std::min(text.size(), BoxInside);
  const std::size_t before = (BoxInside - width + 1) / 2;
  std::copy_n(text.begin(), width, row.begin() + 1 + before);
  return row;
}

constexpr BoxRow BoxTop = kit::TopEdge<BoxWidth>();
constexpr BoxRow BoxBottom = kit::BottomEdge<BoxWidth>();
constexpr BoxRow NoticeFirst = Centred(PublisherNotice.first);
constexpr BoxRow NoticeSecond = Centred(PublisherNotice.second);

// Yellow on blue, spaces included, so the box shows as a blue panel.
constexpr std::array<ScreenLine, 10> TitleBox{{
    {8, 15, kit::View(BoxTop)},
    {9, 15, "\xBA                                                 \xBA"},
    {10, 15, "\xBA                       KAVOR                     \xBA"},
    {11, 15, "\xBA                                                 \xBA"},
    {12, 15, kit::View(NoticeFirst)},
    {13, 15, kit::View(NoticeSecond)},
    {14, 15, "\xBA                                                 \xBA"},
    {15, 15, "\xBA          Druk op een willekeurige toets         \xBA"},
    {16, 15, "\xBA                                                 \xBA"},
    {17, 15, kit::View(BoxBottom)},
}};
static_assert(std::ranges::all_of(TitleBox,
                                  [](const ScreenLine& line) {
                                    return line.text.size() == BoxWidth;
                                  }),
              "every box row spans columns 15-65");

}  // namespace

void TitleScreen() {
  console::setColor(12, 0);
  kit::DrawLines(kit::TopCheckerBand);
  console::setColor(14, 1);
  kit::DrawLines(TitleBox);
  console::setColor(12, 0);
  kit::DrawLines(kit::BottomCheckerBand);
  console::setColor(7, 0);

  // Keys typed during start-up are not the learner's answer to this screen.
  while (!console::readKey().empty()) {
  }
  while (console::readKey().empty()) {
  }
}

}  // namespace shell

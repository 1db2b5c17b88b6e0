// Who offers the program: two short texts on the title screen, one line in the headers.
#pragma once

#include <string>
#include <string_view>

namespace shell {

struct PublisherNoticeTexts {
  std::string_view first;   // 8 characters on the title screen
  std::string_view second;  // 14 characters on the title screen
};

inline constexpr PublisherNoticeTexts PublisherNotice{"Leerhuis", "Taaltrainingen"};

// The one-line form: the first text, two spaces, the second text (24 characters).
inline std::string PublisherNoticeLine() {
  return std::string(PublisherNotice.first) + "  " + std::string(PublisherNotice.second);
}

}  // namespace shell

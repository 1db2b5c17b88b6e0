// Who offers the program: two short texts on the title screen, one line in the headers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kit {

struct PublisherNoticeTexts {
  std::string_view first;   // 8 characters on the title screen
  std::string_view second;  // 14 characters on the title screen
};

inline constexpr PublisherNoticeTexts PublisherNotice{"Leerhuis", "Taaltrainingen"};

// The one-line form: the first text, two spaces, the second text (24 characters), cut to
// `room` characters where the header has less room than that.
inline std::string PublisherNoticeLine(std::size_t room = std::string::npos) {
  return (std::string(PublisherNotice.first) + "  " + std::string(PublisherNotice.second))
      .substr(0, room);
}

// `line` with the one-line form placed so that it ends just before `end` (0-based), cut to
// leave `after` free: the headers keep one space after the program's name.
inline std::string WithNoticeEndingAt(std::string line, std::size_t end, std::size_t after) {
  const std::string notice = PublisherNoticeLine(end - after);
  line.replace(end - notice.size(), notice.size(), notice);
  return line;
}

}  // namespace kit

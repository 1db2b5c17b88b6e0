// What the learner chose in the page's settings, kept by the page beside the store
// (web/page/choices.js); none when nothing was ever chosen: then the page plays the plain
// game and the store is never opened.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace console {

struct PageChoices {
  bool ownList = false;  // the list is the store's text "list"
  std::string listName;  // its file's name, whose ending tells its kind
  bool reverse = false;
  bool learn = false;
  // The seconds to answer a word (5 to 600), 0 for no limit; none for the plain game's.
  std::optional<int> answerSeconds;
  // The list's columns (from 1) of its first and second side; 0 and 0 for the first two.
  std::array<int, 2> columns{0, 0};
  std::string lesson;  // of a KVTML list, "" for all
  // The new pairs a day when learning; none for the program's own number.
  std::optional<int> newPerDay;
};
std::optional<PageChoices> StoredChoices();

}  // namespace console

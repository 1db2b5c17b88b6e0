#include "web/page_choices.h"

// The page's half, in web/library.js.
extern "C" int kavor_choices(char* listName, int nameCapacity, char* lesson, int lessonCapacity,
                             int* numbers);

namespace console {

std::optional<PageChoices> StoredChoices() {
  std::string name(1024, '\0'), lesson(1024, '\0');
  // The answer's seconds, the two columns and the new pairs a day; -1 for none.
  std::array<int, 4> numbers{-1, 0, 0, -1};
  const int bits = kavor_choices(name.data(), static_cast<int>(name.size()), lesson.data(),
                                 static_cast<int>(lesson.size()), numbers.data());
  if (bits < 0) return std::nullopt;
  name.resize(name.find('\0'));
  lesson.resize(lesson.find('\0'));
  PageChoices choices;
  choices.ownList = (bits & 1) != 0;
  choices.reverse = (bits & 2) != 0;
  choices.learn = (bits & 4) != 0;
  if (choices.ownList) choices.listName = name;
  if (numbers[0] >= 0) choices.answerSeconds = numbers[0];
  choices.columns = {numbers[1], numbers[2]};
  choices.lesson = lesson;
  if (numbers[3] >= 0) choices.newPerDay = numbers[3];
  return choices;
}

}  // namespace console

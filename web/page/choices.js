// The learner's choices in the settings, kept in localStorage: the list's name, its
// columns and lesson, the direction, the seconds to answer a word, learning and its new
// pairs a day. None kept is the plain game; a number left at the program's own value (or
// no column, no lesson) is kept as none. Each choice is a field of the one object
// (web/page_choices.h reads them).
const ChoicesKey = "kavor.choices";

function storedChoices() {
  try {
    const text = localStorage.getItem(ChoicesKey);
    return text === null ? null : JSON.parse(text);
  } catch {
    return null;
  }
}

// Keeps `chosen`; the plain game's choices are kept as none.
function keepChoices(chosen) {
  for (const name of ["columns", "lesson", "seconds", "newPerDay"]) {
    if (chosen[name] === null || chosen[name] === "") delete chosen[name];
  }
  if (!chosen.listName && !chosen.reverse && !chosen.learn && chosen.seconds === undefined) {
    localStorage.removeItem(ChoicesKey);
  } else {
    localStorage.setItem(ChoicesKey, JSON.stringify(chosen));
  }
}

// The learner's choices in the settings, kept in localStorage: the list's name, the
// direction and learning. None kept is the plain game. Room for more choices: each is a
// field of the one object.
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
  if (!chosen.listName && !chosen.reverse && !chosen.learn) {
    localStorage.removeItem(ChoicesKey);
  } else {
    localStorage.setItem(ChoicesKey, JSON.stringify(chosen));
  }
}

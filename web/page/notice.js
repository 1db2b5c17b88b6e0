// The notice bar: what the program tells the learner (a list it could not read, a store
// that failed), each text once, until the learner closes it; and what holds only for a
// while (answers that wait to be kept), shown while it holds.
function createNotice(bar) {
  const told = new Set();
  const [text, note] = bar.querySelectorAll("span");
  bar.querySelector("button").addEventListener("click", () => {
    bar.hidden = true;
  });
  return {
    show(words) {
      if (told.has(words)) return;
      told.add(words);
      text.textContent = words;
      bar.hidden = false;
    },
    // "" once it no longer holds: the bar goes with it where it told nothing else.
    note(words) {
      note.textContent = words;
      note.hidden = !words;
      if (words)
        bar.hidden = false;
      else if (!text.textContent)
        bar.hidden = true;
    },
  };
}

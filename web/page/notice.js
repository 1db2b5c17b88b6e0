// The notice bar: what the program tells the learner (a list it could not read, a store
// that failed), each text once, until the learner closes it.
function createNotice(bar) {
  const told = new Set();
  bar.querySelector("button").addEventListener("click", () => {
    bar.hidden = true;
  });
  return {
    show(text) {
      if (told.has(text)) return;
      told.add(text);
      bar.querySelector("span").textContent = text;
      bar.hidden = false;
    },
  };
}

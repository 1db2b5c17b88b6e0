// The screen reader's mirror, out of sight: the screen's text, the word asked, the
// statistics, and a live region for what has just happened, all from the program's
// readings of its screen (web/screen_reading.h).
function createReader({lines, word, statistics, said, tellButton, typing}) {
  let told = "";  // what the statistics button tells: the counts and the time left

  // Parts of a sentence: [text] or [text, language].
  function partsOf(parts) {
    return parts.map(([text, lang]) => {
      if (!lang) return document.createTextNode(text);
      const span = document.createElement("span");
      span.lang = lang;
      span.textContent = text;
      return span;
    });
  }

  function say(parts) {
    // The same words twice are still news: a live region tells only a change.
    const nodes = partsOf(parts);
    if (said.textContent === parts.map(([text]) => text).join("")) {
      nodes.push(document.createTextNode("\u00A0"));
    }
    said.replaceChildren(...nodes);
  }

  let shownWord = "";
  function read(description) {
    // Only what changed is replaced: the countdown changes a reading every second, and a
    // node replaced under a screen reader's browse cursor moves it.
    while (lines.children.length > description.lines.length) lines.lastChild.remove();
    description.lines.forEach((line, i) => {
      const p = lines.children[i] ?? lines.appendChild(document.createElement("p"));
      if (p.textContent !== line) p.textContent = line;
    });
    const wordText = JSON.stringify(description.word);
    if (wordText !== shownWord) {
      word.replaceChildren(...partsOf(description.word));
      shownWord = wordText;
    }
    statistics.textContent = description.statistics;
    told = [description.statistics, description.time].filter(Boolean).join(" ");
    typing.setAttribute("aria-label", description.label);
    if (description.say) say(description.say);
  }

  // The button speaks and hands the focus back, so typed keys stay the field's.
  function tell() {
    say([[told || "Nog geen spel gespeeld."]]);
    typing.focus();
  }

  return {
    read,
    listen() {
      tellButton.addEventListener("click", tell);
    },
  };
}

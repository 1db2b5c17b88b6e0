// The settings: a dialog, opened by a button beside the screen, where the learner picks a
// word list (or drops its file on the page) with its columns and lesson, the direction, the
// seconds to answer a word, learning and its new pairs a day, looks at the progress and
// saves it to a file or reads one back. The program reads the lists and the
// progress and says what to show (web/page/program.js); this keeps the dialog.
//
// The choices live in localStorage (web/page/choices.js), the list and the progress in the
// store (web/page/storage.js). With no choices the page plays the plain game and opens no
// store. New choices start the program anew, after the game that is going on.
function createSettings({button, dialog, notice, typing, program}) {
  const field = (id) => document.getElementById(id);
  const listFile = field("list-file"), learn = field("learn");
  const shownColumn = field("shown-column"), answerColumn = field("answer-column");
  const lesson = field("lesson"), seconds = field("answer-seconds");
  const noTimeLimit = field("no-time-limit"), newPerDay = field("new-per-day");
  const numbers = [shownColumn, answerColumn, seconds, newPerDay];
  const settingsState = field("settings-state");
  const store = createStore({patience: program.lockPatience, limit: program.textLimit});
  const checked = (name) => dialog.querySelector(`input[name=${name}]:checked`).value;
  const reverse = () => checked("direction") === "reverse";
  const ownList = () => checked("list") === "own";
  // The columns asked, the other one as it is where only one is: none for the first two.
  const columns = () => shownColumn.value || answerColumn.value ?
      [Number(shownColumn.value || 1), Number(answerColumn.value || 2)] :
      null;
  const how = () =>
      ({reverse: reverse(), columns: columns() ?? [0, 0], lesson: lesson.value.trim()});
  let bounds = null;  // the program's, asked once the dialog first opens
  const list = createListChoice(
      {program, listState: field("list-state"), listErrors: field("list-errors"), how});
  const progress = createProgressPanel({
    program,
    store,
    view: field("progress-view"),
    state: field("progress-state"),
    reverse,
    list: () => {
      const chosen = ownList() ? list.chosen() : null;
      return {
        list: chosen?.bytes ?? null,
        listName: chosen?.name ?? null,
        ...how(),
        newPerDay: Number(newPerDay.value) || 0
      };
    },
  });
  let restartAfterGame = false;
  let screen = "other";

  function open() {
    const now = storedChoices();
    settingsState.textContent = "";
    field("progress-state").textContent = "";
    dialog.querySelector(`input[name=direction][value=${now?.reverse ? "reverse" : "forward"}]`)
        .checked = true;
    dialog.querySelector(`input[name=list][value=${now?.listName ? "own" : "built-in"}]`).checked =
        true;
    learn.checked = Boolean(now?.learn);
    if (!bounds) {
      bounds = program.choiceBounds();
      [seconds.min, seconds.max] = bounds.seconds.slice(1);
      [newPerDay.min, newPerDay.max] = bounds.newPerDay.slice(1);
    }
    const [shown, answer] = now?.columns ?? ["", ""];
    shownColumn.value = shown;
    answerColumn.value = answer;
    lesson.value = now?.lesson ?? "";
    noTimeLimit.checked = now?.seconds === 0;
    seconds.value = now?.seconds || bounds.seconds[0];
    seconds.disabled = noTimeLimit.checked;
    newPerDay.value = now?.newPerDay ?? bounds.newPerDay[0];
    listFile.value = "";
    if (!list.chosen() && now?.listName) {
      store.read("list").then((bytes) => {
        if (!bytes) return;
        list.restore(now.listName, bytes);
        progress.show();
      }, () => {});
    }
    list.show();
    progress.show();
    if (!dialog.open) dialog.showModal();
  }

  async function apply() {
    if (ownList() && !list.usable()) {
      settingsState.textContent = list.chosen() ? "Deze lijst kan niet worden gebruikt." :
                                                  "Kies eerst een bestand met een eigen lijst.";
      return false;
    }
    const wrong = numbers.find((input) => !input.disabled && !input.checkValidity());
    if (wrong) {
      settingsState.textContent =
          `${wrong.labels[0].textContent.trim()}: ${wrong.min} tot ${wrong.max}.`;
      return false;
    }
    const time = noTimeLimit.checked ? 0 : Number(seconds.value);
    const perDay = Number(newPerDay.value);
    const chosen = {
      listName: ownList() ? list.chosen().name : null,
      columns: ownList() ? columns() : null,
      lesson: ownList() ? lesson.value.trim() : null,
      reverse: reverse(),
      seconds: time === bounds.seconds[0] ? null : time,
      learn: learn.checked,
      newPerDay: learn.checked && perDay !== bounds.newPerDay[0] ? perDay : null,
    };
    try {
      if (chosen.listName) await store.write("list", list.chosen().bytes, false);
      keepChoices(chosen);
    } catch {
      settingsState.textContent = "De keuze kon niet in deze browser worden bewaard.";
      return false;
    }
    if (screen === "game") {
      restartAfterGame = true;
      notice.show("De nieuwe keuze geldt vanaf het volgende spel.");
    } else {
      location.reload();
    }
    return true;
  }

  // Back to the game at once: a key typed just after is the game's.
  function close() {
    dialog.close();
    typing.focus();
  }

  async function takeList(file) {
    await list.take(file);
    dialog.querySelector("input[name=list][value=own]").checked = true;
    progress.show();
  }

  function listen() {
    button.addEventListener("click", open);
    listFile.addEventListener("change", () => {
      if (listFile.files[0]) takeList(listFile.files[0]);
    });
    field("progress-file").addEventListener("change", (event) => {
      const file = event.target.files[0];
      if (file) progress.read(file, ["game", "gameOver", "missed"].includes(screen));
      event.target.value = "";
    });
    field("progress-save").addEventListener("click", progress.save);
    for (const input of dialog.querySelectorAll(
             "input[type=radio], #shown-column, #answer-column, #lesson, #new-per-day")) {
      input.addEventListener("change", () => {
        list.reread();
        progress.show();
      });
    }
    noTimeLimit.addEventListener("change", () => {
      seconds.disabled = noTimeLimit.checked;
    });
    dialog.addEventListener("submit", (event) => {
      event.preventDefault();
      if (event.submitter?.value !== "apply") return close();
      apply().then((done) => {
        if (done) close();
      });
    });
    dialog.addEventListener("cancel", (event) => {
      event.preventDefault();
      close();
    });
    dialog.addEventListener("close", () => {
      // A list chosen and then cancelled is forgotten: the dialog opens on what stands.
      if (!restartAfterGame) list.forget();
      typing.focus();
    });
    takeDroppedFiles((file) => {
      open();
      takeList(file);
    });
    placeSettingsButton(button);
  }

  return {
    store,
    choices: storedChoices,
    listen,
    // The screen that shows, from the program's readings.
    screen(name) {
      screen = name;
      // The game and its closing screen, with the final score, stay until the learner
      // leaves them; the choices take effect on the screen that follows.
      // So do the pairs missed in it.
      if (restartAfterGame && !["game", "gameOver", "missed"].includes(name)) location.reload();
    },
  };
}

// The settings: a dialog, opened by a button beside the screen, where the learner picks a
// word list (or drops its file on the page), the direction and learning, looks at the
// progress and saves it to a file or reads one back. The program reads the lists and the
// progress and says what to show (web/page/program.js); this keeps the dialog.
//
// The choices live in localStorage (web/page/choices.js), the list and the progress in the
// store (web/page/storage.js). With no choices the page plays the plain game and opens no
// store. New choices start the program anew, after the game that is going on.
function createSettings({button, dialog, notice, typing, program}) {
  const field = (id) => document.getElementById(id);
  const listFile = field("list-file"), learn = field("learn");
  const settingsState = field("settings-state");
  const store = createStore({patience: program.lockPatience});
  const checked = (name) => dialog.querySelector(`input[name=${name}]:checked`).value;
  const reverse = () => checked("direction") === "reverse";
  const ownList = () => checked("list") === "own";
  const list = createListChoice(
      {program, listState: field("list-state"), listErrors: field("list-errors"), reverse});
  const progress = createProgressPanel({
    program,
    store,
    view: field("progress-view"),
    state: field("progress-state"),
    reverse,
    list: () => {
      const chosen = ownList() ? list.chosen() : null;
      return {list: chosen?.bytes ?? null, listName: chosen?.name ?? null};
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
    const chosen = {
      listName: ownList() ? list.chosen().name : null,
      reverse: reverse(),
      learn: learn.checked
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
      if (file) progress.read(file, screen === "game" || screen === "gameOver");
      event.target.value = "";
    });
    field("progress-save").addEventListener("click", progress.save);
    for (const input of dialog.querySelectorAll("input[type=radio]")) {
      input.addEventListener("change", () => {
        list.reread();
        progress.show();
      });
    }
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
      if (restartAfterGame && name !== "game" && name !== "gameOver") location.reload();
    },
  };
}

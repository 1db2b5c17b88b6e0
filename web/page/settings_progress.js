// The settings' progress: shown as the terminal's --stats reports it, saved to a file in
// the terminal edition's format, or read back from one. `list()` gives {list, listName}
// of the list chosen (none for the built-in one) and `reverse()` the direction.
function createProgressPanel({program, store, view, state, list, reverse}) {
  async function storeExists() {
    if (!window.indexedDB) return false;
    if (!indexedDB.databases) return storedChoices() !== null;
    return (await indexedDB.databases()).some((d) => d.name === StoreDatabase);
  }
  async function kept() {
    if (!(await storeExists())) return null;
    return store.read("progress");
  }

  async function show() {
    try {
      const progress = await kept();
      view.textContent = program.report({progress, ...list(), reverse: reverse()}).text;
    } catch {
      view.textContent = "De voortgang kan niet worden gelezen uit de opslag van de browser.";
    }
  }

  async function save() {
    state.textContent = "";
    const progress = await kept().catch(() => null);
    if (!progress) {
      state.textContent = "Nog geen voortgang bewaard.";
      return;
    }
    const file = program.progressFile(progress, "De bewaarde voortgang");
    if (file.error) {
      state.textContent = file.error;
      return;
    }
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([file.text], {type: "application/octet-stream"}));
    link.download = "progress";
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    state.textContent = "De voortgang is opgeslagen als het bestand \"progress\". " +
        "In de terminal hoort het in ~/.local/state/kavor/.";
  }

  // Keeps `text` as the progress; the one it replaces is kept beside, under the program's
  // name for it, never lost.
  async function replaceWith(text) {
    await store.exclusive(async () => {
      const old = await store.read("progress");
      if (old) {
        let aside = program.asideName(store.today(), 1);
        for (let n = 2; await store.read(aside); n++) aside = program.asideName(store.today(), n);
        await store.write(aside, old, false);
      }
      await store.write("progress", new TextEncoder().encode(text), false);
    });
  }

  // Not while a game runs here: it would go on answering into a game the new progress
  // does not have.
  async function read(file, inGame) {
    if (inGame) {
      state.textContent =
          `Tijdens een spel kan geen voortgang worden gelezen. Lees ${file.name} na het spel in.`;
      return;
    }
    // As large as the store holds at most, and no byte of a larger one is read.
    if (file.size > program.textLimit()) {
      state.textContent = `${file.name} is groter dan ${program.textLimit() / 1048576} MB ` +
          "en wordt niet gelezen.";
      return;
    }
    state.textContent = "";
    const checked = program.progressFile(new Uint8Array(await file.arrayBuffer()), file.name);
    if (checked.error) {
      state.textContent = checked.error;
      return;
    }
    try {
      await replaceWith(checked.text);
      state.textContent = `De voortgang uit ${file.name} is gelezen.`;
    } catch {
      state.textContent = "De voortgang kon niet worden bewaard.";
    }
    show();
  }

  return {show, save, read};
}

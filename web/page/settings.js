// The settings: a dialog, opened by a small button beside the screen, where the learner
// picks a word list (or drops its file on the page), the direction and learning, looks at
// the progress and saves it to a file or reads one back. The lists are read, and the
// progress is reported, by the program's own code (web/main.cpp); this only keeps texts.
//
// The choices live in localStorage ("kavor.choices"), the list and the progress in the
// store (web/page/storage.js). With no choices the page plays the plain game and opens no
// store. New choices start the program anew, after the game that is going on.
const ChoicesKey = "kavor.choices";

const Notices = {
  store: "De voortgang kan niet in deze browser worden bewaard. Het spel gaat door, " +
      "maar wat je nu speelt wordt niet onthouden.",
  full: "De opslag van de browser is vol: wat je nu speelt wordt niet onthouden. " +
      "Het spel gaat door.",
  damaged: "De bewaarde voortgang was beschadigd. Hij is apart bewaard en er is een " +
      "nieuwe begonnen.",
  list: "De eigen woordenlijst kon niet worden gelezen: KAVOR speelt met de ingebouwde lijst.",
  later: "De nieuwe keuze geldt vanaf het volgende spel.",
};

function createSettings({button, dialog, notice}) {
  const field = (id) => document.getElementById(id);
  const listFile = field("list-file"), listState = field("list-state");
  const listErrors = field("list-errors"), learn = field("learn");
  const view = field("progress-view"), progressState = field("progress-state");
  const settingsState = field("settings-state");
  const told = new Set();
  // The list chosen in the dialog: {name, bytes, reading}, its bytes null when too large.
  let pending = null;
  let restartAfterGame = false;
  let screen = "other";

  function tell(what) {
    if (told.has(what)) return;
    told.add(what);
    notice.querySelector("span").textContent = Notices[what];
    notice.hidden = false;
  }
  notice.querySelector("button").addEventListener("click", () => {
    notice.hidden = true;
  });

  const store = createStore({tell});

  function choices() {
    try {
      const text = localStorage.getItem(ChoicesKey);
      return text === null ? null : JSON.parse(text);
    } catch {
      return null;
    }
  }

  // ---- The program's answers (web/main.cpp) ----
  const decoder = new TextDecoder();
  function bytesIn(bytes) {
    const at = Module._malloc(bytes.length || 1);
    Module.HEAPU8.set(bytes, at);
    return at;
  }
  function answer(pointer) {
    const end = Module.HEAPU8.indexOf(0, pointer);
    const text = decoder.decode(Module.HEAPU8.slice(pointer, end));
    Module._free(pointer);
    return JSON.parse(text);
  }
  function withBytes(list, work) {
    const pointers = list.map(bytesIn);
    try {
      return work(...pointers);
    } finally {
      pointers.forEach((p) => Module._free(p));
    }
  }
  const encoder = new TextEncoder();
  const reverse = () => dialog.querySelector("input[name=direction]:checked").value === "reverse";
  const ownList = () => dialog.querySelector("input[name=list]:checked").value === "own";
  const readList = (bytes) => withBytes(
      [bytes], (at) => answer(Module._kavor_read_list(at, bytes.length, reverse() ? 1 : 0)));

  // ---- The word list ----
  function showList() {
    listErrors.replaceChildren();
    if (!pending) {
      listState.textContent = "Nog geen eigen lijst gekozen.";
      return;
    }
    const reading = pending.reading;
    if (reading.tooLarge) {
      listState.textContent = `${pending.name}: het bestand is groter dan ` +
          `${reading.tooLarge / 1024 / 1024} MB en wordt niet gelezen.`;
    } else if (reading.errors.length === 0) {
      listState.textContent = `${pending.name}: ${reading.pairs} woordparen.`;
    } else {
      listState.textContent = `${pending.name} kan niet worden gebruikt:`;
      for (const error of reading.errors) {
        const item = document.createElement("li");
        item.textContent = error.line === 0 ?
            error.text :
            `regel ${error.line}, kolom ${error.column}: ${error.text}`;
        listErrors.append(item);
      }
      if (reading.more > 0) {
        const item = document.createElement("li");
        item.textContent = `en nog ${reading.more} fouten`;
        listErrors.append(item);
      }
    }
  }
  const listUsable = () =>
      pending && !pending.reading.tooLarge && pending.reading.errors.length === 0;

  async function takeList(file) {
    // A file too large is refused unread, as the terminal edition refuses it.
    const limit = Module._kavor_list_limit();
    const bytes = file.size > limit ? null : new Uint8Array(await file.arrayBuffer());
    pending = {
      name: file.name,
      bytes,
      reading: bytes ? readList(bytes) : {pairs: 0, tooLarge: limit, errors: []},
    };
    dialog.querySelector("input[name=list][value=own]").checked = true;
    showList();
    showProgress();
  }

  // ---- The progress ----
  const noProgress = "Nog geen voortgang bewaard.";
  async function storeExists() {
    if (!window.indexedDB) return false;
    if (!indexedDB.databases) return choices() !== null;
    return (await indexedDB.databases()).some((d) => d.name === StoreDatabase);
  }
  async function keptProgress() {
    if (!(await storeExists())) return null;
    return store.read("progress");
  }
  async function showProgress() {
    try {
      const progress = await keptProgress();
      const list = ownList() && pending?.bytes ? pending.bytes : new Uint8Array(0);
      const name = encoder.encode((ownList() && pending ? pending.name : "") + "\0");
      const progressBytes = progress ?? new Uint8Array(0);
      const result = withBytes(
          [progressBytes, list, name],
          (p, l, n) => answer(Module._kavor_report(
              p, progressBytes.length, l, list.length, ownList() && pending ? 1 : 0,
              reverse() ? 1 : 0, n)));
      view.textContent = result.error ?
          `De bewaarde voortgang kan niet worden gelezen (${result.error}).` :
          (progress ? result.report : noProgress);
    } catch {
      view.textContent = "De voortgang kan niet worden gelezen uit de opslag van de browser.";
    }
  }

  async function saveProgress() {
    progressState.textContent = "";
    const progress = await keptProgress().catch(() => null);
    if (!progress) {
      progressState.textContent = noProgress;
      return;
    }
    const file =
        withBytes([progress], (p) => answer(Module._kavor_progress_file(p, progress.length)));
    if (file.error) {
      progressState.textContent = `De bewaarde voortgang is beschadigd (${file.error}).`;
      return;
    }
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([file.text], {type: "application/octet-stream"}));
    link.download = "progress";
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    progressState.textContent = "De voortgang is opgeslagen als het bestand \"progress\". " +
        "In de terminal hoort het in ~/.local/state/kavor/.";
  }

  const dateOf = (day) => new Date(day * 86400000).toISOString().slice(0, 10);

  // A progress file replaces the one kept here; that one is kept beside, never lost.
  // Not while a game runs here: it would go on answering into a game the new progress
  // does not have.
  async function readProgress(file) {
    if (screen === "game" || screen === "gameOver") {
      progressState.textContent =
          `Tijdens een spel kan geen voortgang worden gelezen. Lees ${file.name} na het spel in.`;
      return;
    }
    progressState.textContent = "";
    const bytes = new Uint8Array(await file.arrayBuffer());
    const checked = withBytes([bytes], (p) => answer(Module._kavor_progress_file(p, bytes.length)));
    if (checked.error) {
      progressState.textContent = checked.otherVersion ?
          `${file.name} is geschreven door een nieuwere KAVOR.` :
          `${file.name} is geen voortgang van KAVOR (${checked.error}).`;
      return;
    }
    try {
      await store.exclusive(async () => {
        const old = await store.read("progress");
        if (old) {
          let aside = `progress.replaced-${dateOf(store.today())}`;
          for (let n = 2; await store.read(aside); n++) {
            aside = `progress.replaced-${dateOf(store.today())}-${n}`;
          }
          await store.write(aside, old, false);
        }
        await store.write("progress", encoder.encode(checked.text), false);
      });
      progressState.textContent = `De voortgang uit ${file.name} is gelezen.`;
    } catch {
      progressState.textContent = "De voortgang kon niet worden bewaard.";
    }
    showProgress();
  }

  // ---- The dialog ----
  function open() {
    const now = choices();
    settingsState.textContent = "";
    progressState.textContent = "";
    dialog.querySelector(`input[name=direction][value=${now?.reverse ? "reverse" : "forward"}]`)
        .checked = true;
    dialog.querySelector(`input[name=list][value=${now?.listName ? "own" : "built-in"}]`).checked =
        true;
    learn.checked = Boolean(now?.learn);
    listFile.value = "";
    if (!pending && now?.listName) {
      store.read("list").then((bytes) => {
        if (!bytes || pending) return;
        pending = {name: now.listName, bytes, reading: readList(bytes)};
        showList();
        showProgress();
      }, () => {});
    }
    showList();
    showProgress();
    if (!dialog.open) dialog.showModal();
  }

  async function apply() {
    if (ownList() && !listUsable()) {
      settingsState.textContent = pending ? "Deze lijst kan niet worden gebruikt." :
                                            "Kies eerst een bestand met een eigen lijst.";
      return false;
    }
    const chosen = {
      listName: ownList() ? pending.name : null,
      reverse: reverse(),
      learn: learn.checked
    };
    try {
      if (chosen.listName) await store.write("list", pending.bytes, false);
      // The built-in list, forward, without learning is the plain game again.
      if (!chosen.listName && !chosen.reverse && !chosen.learn) {
        localStorage.removeItem(ChoicesKey);
      } else {
        localStorage.setItem(ChoicesKey, JSON.stringify(chosen));
      }
    } catch {
      settingsState.textContent = "De keuze kon niet in deze browser worden bewaard.";
      return false;
    }
    if (screen === "game") {
      restartAfterGame = true;
      tell("later");
    } else {
      location.reload();
    }
    return true;
  }

  function listen() {
    button.addEventListener("click", open);
    listFile.addEventListener("change", () => {
      if (listFile.files[0]) takeList(listFile.files[0]);
    });
    field("progress-file").addEventListener("change", (event) => {
      if (event.target.files[0]) readProgress(event.target.files[0]);
      event.target.value = "";
    });
    field("progress-save").addEventListener("click", saveProgress);
    for (const input of dialog.querySelectorAll("input[type=radio]")) {
      input.addEventListener("change", () => {
        if (pending?.bytes) pending.reading = readList(pending.bytes);
        showList();
        showProgress();
      });
    }
    dialog.addEventListener("submit", (event) => {
      if (event.submitter?.value !== "apply") return;
      event.preventDefault();
      apply().then((done) => {
        if (done) dialog.close();
      });
    });
    dialog.addEventListener("close", () => {
      // A list chosen and then cancelled is forgotten: the dialog opens on what stands.
      if (!restartAfterGame) pending = null;
      field("typing").focus();
    });

    // A file dropped anywhere on the page is a word list.
    let dragging = 0;
    const files = (event) => [...(event.dataTransfer?.types ?? [])].includes("Files");
    window.addEventListener("dragenter", (event) => {
      if (!files(event)) return;
      dragging++;
      document.body.classList.add("dropping");
    });
    window.addEventListener("dragleave", () => {
      if (--dragging <= 0) document.body.classList.remove("dropping");
    });
    window.addEventListener("dragover", (event) => {
      if (files(event)) event.preventDefault();
    });
    window.addEventListener("drop", (event) => {
      dragging = 0;
      document.body.classList.remove("dropping");
      const file = event.dataTransfer?.files?.[0];
      if (!file) return;
      event.preventDefault();
      open();
      takeList(file);
    });

    // The button goes in a corner of the window that neither the screen nor a key of the
    // key row covers; where every corner is covered it waits unseen in the first, and
    // shows while a pointer moves or a finger touches the page.
    const Size = 40;  // the button with its gap, in CSS px
    const place = () => {
      const covered =
          [document.getElementById("screen"), ...document.querySelectorAll("#keys button")]
              .map((element) => element.getBoundingClientRect())
              .filter((box) => box.width > 0 && box.height > 0);
      const width = window.innerWidth, height = window.innerHeight;
      const corners =
          [[0, 0], [width - Size, 0], [0, height - Size], [width - Size, height - Size]];
      const free = corners.find(
          ([x, y]) => covered.every(
              (box) => box.right <= x || box.left >= x + Size || box.bottom <= y ||
                  box.top >= y + Size));
      const [x, y] = free ?? corners[0];
      button.style.left = x + 4 + "px";
      button.style.top = y + 4 + "px";
      button.classList.toggle("tucked", !free);
    };
    const placeSoon = () => requestAnimationFrame(place);
    const watch = new ResizeObserver(placeSoon);
    watch.observe(document.getElementById("screen"));
    watch.observe(document.getElementById("touch"));
    window.addEventListener("resize", placeSoon);
    window.visualViewport?.addEventListener("resize", placeSoon);
    let awake = null;
    const wake = () => {
      button.classList.add("awake");
      clearTimeout(awake);
      awake = setTimeout(() => button.classList.remove("awake"), 3000);
    };
    window.addEventListener("pointermove", wake);
    window.addEventListener("pointerdown", wake);
    placeSoon();
  }

  return {
    store,
    choices,
    tell,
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
